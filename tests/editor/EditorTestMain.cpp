#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// Every processor in these tests is a fresh instance without a factory bank:
// the bank is looked for under XDG_DATA_HOME and XDG_DATA_DIRS, both pointed
// at an empty folder.
// The framework's GUI support is not held here: each test initialises and
// shuts it down itself, as a host does when it loads and releases plug-ins.
int main (int argc, char** argv)
{
    char folder[] = "/tmp/vx-editor-tests-XXXXXX";

    if (mkdtemp (folder) == nullptr)
        return 1;

    setenv ("XDG_DATA_HOME", folder, 1);
    setenv ("XDG_DATA_DIRS", folder, 1);

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    rmdir (folder);
    return result;
}
