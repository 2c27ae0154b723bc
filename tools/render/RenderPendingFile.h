#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A failure that ends a render: one line for stderr and the exit status
    (2 for a bad command line, 1 for a file that cannot be read or written). */
struct RenderError
{
    juce::String message;
    int exitCode = 1;
};

/** A file written under a temporary name beside its target (".NAME.partial")
    and moved into place by commit(). The temporary is created by the
    constructor, so a target that cannot be written is known before any work
    is done; destroyed without a commit, the object leaves nothing behind.
    Every failure throws a RenderError (exit 1) that names the target and the
    operating system's reason (strerror of the failing call's errno). One
    writer at a time.

    While it exists, the temporary is also on the list that
    removeUnfinishedFilesOnSignals() deletes when the process is stopped by a
    signal. */
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target);
    ~PendingFile();

    PendingFile (const PendingFile&) = delete;
    PendingFile& operator= (const PendingFile&) = delete;

    /** The temporary file's stream (buffered; a write that fails returns
        false and keeps the reason for throwIfFailed). Valid until commit(). */
    juce::OutputStream& stream();

    /** A stream that writes into stream() without owning it, for writers
        that take ownership of their stream (juce::AudioFormatWriter). */
    std::unique_ptr<juce::OutputStream> createForwardingStream();

    /** Throws the error the stream has met, if it has met one. */
    void throwIfFailed() const;

    /** Writes what is buffered, syncs it to the disk, closes the file and
        moves it into place. */
    void commit();

    const juce::File& getTarget() const noexcept { return target; }

private:
    class SystemFileStream;

    [[noreturn]] void fail (const juce::String& reason) const;

    juce::File target, temporary;
    std::unique_ptr<SystemFileStream> out;
    int listed = -1;                                // the temporary's place on the signal list
};

/** Makes SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE delete every
    temporary file a PendingFile has open, in any thread, before the signal
    ends the process as it would have (same signal, same exit status). Call
    once, early in main. Does nothing on Windows. */
void removeUnfinishedFilesOnSignals();
