#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

// Every processor in these tests is a fresh instance without a factory bank:
// the bank is looked for under XDG_DATA_HOME and XDG_DATA_DIRS, both pointed
// at an empty folder.
int main (int argc, char** argv)
{
    char folder[] = "/tmp/vx-processor-tests-XXXXXX";

    if (mkdtemp (folder) == nullptr)
        return 1;

    setenv ("XDG_DATA_HOME", folder, 1);
    setenv ("XDG_DATA_DIRS", folder, 1);

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    rmdir (folder);
    return result;
}
