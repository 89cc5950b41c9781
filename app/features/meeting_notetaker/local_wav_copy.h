// LocalWavCopy: the WAV file a meeting recording keeps on this computer when the user asks for
// a local copy, written as the audio arrives.
//
// The meeting recorder makes one when a recording with the copy on begins, feeds it every PCM
// chunk, and finishes it at the stop. The file is created at once with a header of zero sizes;
// chunks are collected for half a second of audio, then handed to the operating system and both
// sizes patched to cover them. So memory stays bounded, and a process killed at any moment (a
// crash, SIGKILL, a power-off of the program) leaves a valid WAV that lacks less than that half
// second: the operating system keeps what was handed to it. A copy that never receives a chunk
// leaves no file. An existing file is never replaced: the name gains " (2)", " (3)", …. A failure
// to create or write the file is kept and reported by finish; what was written stays on disk. UI
// thread (it blocks only on local file writes of half a second of audio and a 44-byte header,
// and on the sync to the disk at the end).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

namespace quillon {

// The folder of the local copies: USERPROFILE (or the temporary folder where that is unset or
// empty), then Documents/Quillon AI/meetings, with the platform's separators.
QString meetingAudioFolder();

// A meeting id made safe as the stem of a file name: ASCII letters, digits, "-", "_" and "."
// are kept, every other character becomes "_"; blanks and dots at either end go; the result is
// cut to 120 characters; an empty result or a reserved device name of Windows (CON, PRN, AUX,
// NUL, COM1–9, LPT1–9, with or without an extension) becomes "meeting".
QString safeMeetingFileName(const QString& id);

class LocalWavCopy {
public:
    // Chunks are collected up to this much audio (half a second), then written and both sizes
    // in the header brought up to date: the most a killed process can lose, and two small
    // writes a second.
    static constexpr std::int64_t kFlushIntervalBytes = 32000 / 2;
    // The largest even PCM size whose RIFF size (PCM + 36) still fits the header's 32 bits:
    // about 37 hours of audio. The copy keeps no more.
    static constexpr std::int64_t kMaxPcmBytes = (0xFFFFFFFFLL - 36) & ~1LL;

    struct Outcome {
        // The file written, in native form; empty when none was written.
        QString path;
        // The user asked for a copy and it could not be created, written or finished.
        bool failed = false;
        // The recording outgrew kMaxPcmBytes; the file holds its beginning.
        bool limitReached = false;

        // The stop's message: "Local audio saved to <path>", with a note when the size limit cut
        // the copy short; "Could not save the local audio copy." on failure; empty when no
        // audio came.
        QString stopMessage() const;
    };

    // Creates `folder` with its missing parents and the new file for `name` in it.
    // `maxPcmBytes` is for tests of the size limit.
    explicit LocalWavCopy(const QString& name, const QString& folder = meetingAudioFolder(),
                          std::int64_t maxPcmBytes = kMaxPcmBytes);
    // Finishes the file when finish was not called (a recording abandoned on exit).
    ~LocalWavCopy();
    LocalWavCopy(const LocalWavCopy&) = delete;
    LocalWavCopy& operator=(const LocalWavCopy&) = delete;

    // Takes one chunk, joined to the earlier ones exactly as received. Does nothing after a
    // failure, after the size limit or after finish.
    void append(const QByteArray& chunk);

    // Writes what is buffered, patches both sizes, syncs and closes the file; without any chunk
    // it removes the file instead. A second call returns the first call's outcome.
    Outcome finish();

    // The file's path in native form (empty when it could not be created).
    QString path() const;
    bool failed() const { return _failed; }
    std::int64_t pcmBytes() const { return _pcmBytes; }

private:
    bool _open(const QString& name, const QString& folder);
    bool _writeBuffer();
    // Both sizes for what the file holds; `wholeFrames` leaves out an odd last byte, which only
    // the finished file may end with.
    bool _patchHeader(bool wholeFrames);
    void _fail();

    QFile _file;
    QByteArray _buffer;
    const std::int64_t _maxPcmBytes;
    std::int64_t _pcmBytes = 0;      // taken in, buffered or written
    std::int64_t _writtenBytes = 0;  // of PCM, confirmed by the file
    bool _opened = false;
    bool _failed = false;
    bool _limitReached = false;
    bool _finished = false;
    Outcome _outcome;
};

}  // namespace quillon
