#include "RenderPendingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <vector>

#ifdef _WIN32
 #include <io.h>
 #include <sys/stat.h>
 #include <windows.h>
#else
 #include <unistd.h>
#endif

namespace
{
   #ifdef _WIN32
    // Windows: the file opened in binary mode (no newline translation) and not
    // inherited, 64-bit seeks, _commit for fsync, and a move that replaces an
    // existing target (rename does not there).
    int openForWriting (const juce::File& file)
    {
        return ::_wopen (file.getFullPathName().toWideCharPointer(),
                         _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    }

    bool seekTo (int fd, juce::int64 position)           { return ::_lseeki64 (fd, position, SEEK_SET) >= 0; }
    int syncToDisk (int fd)                               { return ::_commit (fd); }

    long long writeSome (int fd, const char* data, size_t numBytes)
    {
        return ::_write (fd, data, (unsigned int) std::min (numBytes, (size_t) 1 << 30));
    }

    /** The reason the move failed, or nothing. */
    juce::String moveIntoPlace (const juce::File& from, const juce::File& to)
    {
        if (MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};

        return "cannot move the finished file into place (Windows error " + juce::String ((int) GetLastError()) + ")";
    }
   #else
    int openForWriting (const juce::File& file)
    {
        return ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }

    bool seekTo (int fd, juce::int64 position)           { return ::lseek (fd, (off_t) position, SEEK_SET) >= 0; }
    int syncToDisk (int fd)                               { return ::fsync (fd); }
    long long writeSome (int fd, const char* data, size_t numBytes) { return ::write (fd, data, numBytes); }

    juce::String moveIntoPlace (const juce::File& from, const juce::File& to)
    {
        if (std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
            return {};

        return std::strerror (errno);
    }
   #endif
}

/** A buffered output stream on a POSIX file descriptor that keeps the first
    error's reason. A short write is retried, so that the call that cannot
    go on is the one whose errno is kept (a full disk, a file size limit). */
class PendingFile::SystemFileStream final : public juce::OutputStream
{
public:
    explicit SystemFileStream (const juce::File& file)
        : fd (openForWriting (file))
    {
        if (fd < 0)
            error = std::strerror (errno);

        buffer.reserve (capacity);
    }

    ~SystemFileStream() override
    {
        if (fd >= 0)
            ::close (fd);
    }

    bool write (const void* data, size_t numBytes) override
    {
        if (error.isNotEmpty())
            return false;

        if (buffer.size() + numBytes > capacity && ! writeBuffer())
            return false;

        if (numBytes >= capacity)
            return writeAll (static_cast<const char*> (data), numBytes);

        buffer.insert (buffer.end(), static_cast<const char*> (data), static_cast<const char*> (data) + numBytes);
        position += (juce::int64) numBytes;
        return true;
    }

    bool setPosition (juce::int64 newPosition) override
    {
        if (! writeBuffer())
            return false;

        if (! seekTo (fd, newPosition))
            return fail();

        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    void flush() override
    {
        if (writeBuffer() && syncToDisk (fd) != 0)
            fail();
    }

    /** Closes the file; false (and the reason kept) if that fails. */
    bool close()
    {
        const bool ok = ::close (fd) == 0 || fail();
        fd = -1;
        return ok && error.isEmpty();
    }

    juce::String error; // empty while all went well

private:
    bool fail()
    {
        if (error.isEmpty())
            error = std::strerror (errno);

        return false;
    }

    bool writeBuffer()
    {
        if (error.isNotEmpty())
            return false;

        const auto pending = buffer.size();
        position -= (juce::int64) pending; // writeAll counts them again
        const bool ok = writeAll (buffer.data(), pending);
        buffer.clear();
        return ok;
    }

    bool writeAll (const char* data, size_t numBytes)
    {
        while (numBytes > 0)
        {
            const auto done = writeSome (fd, data, numBytes);

            if (done < 0)
            {
                if (errno == EINTR)
                    continue;

                return fail();
            }

            data += done;
            numBytes -= (size_t) done;
            position += (juce::int64) done;
        }

        return true;
    }

    static constexpr size_t capacity = 1 << 16;
    int fd;
    std::vector<char> buffer;
    juce::int64 position = 0; // the logical position, buffer included
};

namespace
{
    class ForwardingStream final : public juce::OutputStream
    {
    public:
        explicit ForwardingStream (juce::OutputStream& targetStream) : destination (targetStream) {}

        void flush() override                                   { destination.flush(); }
        bool setPosition (juce::int64 position) override        { return destination.setPosition (position); }
        juce::int64 getPosition() override                      { return destination.getPosition(); }
        bool write (const void* data, size_t numBytes) override { return destination.write (data, numBytes); }

    private:
        juce::OutputStream& destination;
    };
}

PendingFile::PendingFile (const juce::File& targetFile)
    : target (targetFile),
      temporary (targetFile.getSiblingFile ("." + targetFile.getFileName() + ".partial"))
{
    if (! target.getParentDirectory().exists())
        fail ("no such folder");

    if (target.isDirectory())
        fail (std::strerror (EISDIR));

    out = std::make_unique<SystemFileStream> (temporary);

    if (out->error.isNotEmpty())
    {
        const auto reason = out->error;
        out.reset();
        fail (reason);
    }
}

PendingFile::~PendingFile()
{
    if (out != nullptr)
    {
        out.reset();
        temporary.deleteFile();
    }
}

juce::OutputStream& PendingFile::stream()
{
    return *out;
}

std::unique_ptr<juce::OutputStream> PendingFile::createForwardingStream()
{
    return std::make_unique<ForwardingStream> (*out);
}

void PendingFile::throwIfFailed() const
{
    if (out->error.isNotEmpty())
        fail (out->error);
}

void PendingFile::commit()
{
    out->flush();

    if (! out->close())
        fail (out->error);

    out.reset();

    if (const auto reason = moveIntoPlace (temporary, target); reason.isNotEmpty())
    {
        temporary.deleteFile();
        fail (reason);
    }
}

void PendingFile::fail (const juce::String& reason) const
{
    throw RenderError { "cannot write " + target.getFullPathName() + ": " + reason, 1 };
}
