#include "RenderPendingFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <utility>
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
    /** The temporary files that may exist now, for the signal handler. A
        slot holds a malloc'd copy of a path (UTF-8) from just before its file
        is created until it is renamed or deleted. The handler takes each path
        out of its slot before deleting the file, so that an owner finding its
        slot empty knows the handler has it and leaves it alone; the process
        ends right after, so the paths it took are never freed. Lock-free:
        the handler may interrupt any thread, an owner in the middle of
        add() or remove() included. */
    namespace unfinished
    {
        constexpr int slots = 4096;   // more than the files of 1024 render threads at once
        std::atomic<char*> paths[slots] {};
        std::atomic<bool> stopping { false };

        static_assert (std::atomic<char*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
                       "the signal handler reads these");

        /** The slot taken, or -1 when all are (the file is then cleaned up
            only by its owner). */
        int add (const juce::File& file)
        {
            char* copy = ::strdup (file.getFullPathName().toRawUTF8());

            if (copy == nullptr)
                return -1;

            for (int k = 0; k < slots; ++k)
            {
                char* empty = nullptr;

                if (paths[k].compare_exchange_strong (empty, copy))
                    return k;
            }

            std::free (copy);
            return -1;
        }

        void remove (int slot)
        {
            if (slot >= 0)
                std::free (paths[slot].exchange (nullptr));
        }

       #ifndef _WIN32
        /** Async-signal-safe: atomics, unlink, write and raise only. */
        void removeAndStop (int signalNumber)
        {
            stopping.store (true);
            int removed = 0;

            for (auto& slot : paths)
                if (char* path = slot.exchange (nullptr))
                    removed += ::unlink (path) == 0 ? 1 : 0;

            if (removed > 0)
            {
                static const char message[] = "\nvx-zavazi-render: stopped; the unfinished files were removed\n";
                [[maybe_unused]] const auto written = ::write (2, message, sizeof (message) - 1);
            }

            // The disposition is the default again (SA_RESETHAND) and the
            // signal blocked until this handler returns: it then ends the
            // process as if no handler had been there.
            ::raise (signalNumber);
        }
       #endif
    }
}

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

    listed = unfinished::add (temporary);
    out = std::make_unique<SystemFileStream> (temporary);

    // A signal handler already running may have gone past this slot: the
    // process is ending, and this file must not outlive it.
    if (unfinished::stopping.load())
    {
        out.reset();
        temporary.deleteFile();

        for (;;)
            std::this_thread::sleep_for (std::chrono::seconds (1));
    }

    if (out->error.isNotEmpty())
    {
        const auto reason = out->error;
        out.reset();
        unfinished::remove (std::exchange (listed, -1));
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

    unfinished::remove (listed);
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
    const auto reason = moveIntoPlace (temporary, target);

    if (reason.isNotEmpty())
        temporary.deleteFile();

    unfinished::remove (std::exchange (listed, -1));

    if (reason.isNotEmpty())
        fail (reason);
}

void PendingFile::fail (const juce::String& reason) const
{
    throw RenderError { "cannot write " + target.getFullPathName() + ": " + reason, 1 };
}

void removeUnfinishedFilesOnSignals()
{
   #ifndef _WIN32
    struct sigaction action {};
    action.sa_handler = unfinished::removeAndStop;
    action.sa_flags = (int) SA_RESETHAND;
    sigfillset (&action.sa_mask);   // one handler at a time: a second signal waits for the first one's end

    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE })
    {
        // A signal the caller ignores (nohup, a shell's background job) stays ignored.
        struct sigaction previous {};

        if (::sigaction (signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;

        ::sigaction (signalNumber, &action, nullptr);
    }
   #endif
}
