/*
 * Turns a meeting id into a safe file name and streams PCM bytes into a new WAV file whose header
 * is rewritten as the data grows. The constructor creates the file, append gathers bytes and
 * passes them on in batches, and finish writes the rest, patches the header, syncs and closes.
 * Failure is a flag that stays set: append then ignores its input, and finish reports it in the
 * outcome.
 */
#include "app/features/meeting_notetaker/local_wav_copy.h"

#include "app/core/kit/text.h"
#include "app/features/meeting_notetaker/pcm16_wav.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quillon {

namespace {

constexpr int kMaxNameLength = 120;
// " (2)" up to " (999)": a folder holding a thousand copies of one meeting is broken.
constexpr int kMaxNameAttempts = 999;

bool keptInName(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

QString withoutEndDots(QString name) {
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && name[start] == u'.') ++start;
    while (end > start && name[end - 1] == u'.') --end;
    return name.mid(start, end - start);
}

bool isReservedDeviceName(const QString& name) {
    // Windows reserves the device names with any extension: "nul.tar.wav" is NUL as well.
    const QString stem = name.section(u'.', 0, 0).toUpper();
    for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
        if (stem == QLatin1String(device)) return true;
    }
    // The stem must have exactly four characters, so "COM1" is reserved while "COM0" and "COM10"
    // pass.
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem[3] >= u'1' && stem[3] <= u'9';
}

// Flushes the operating system's buffers of the file to the disk, so a copy reported saved
// survives a power cut.
bool syncToDisk(QFile& file) {
    if (!file.flush()) return false;
#if defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

}  // namespace

QString meetingAudioFolder() {
    QString base = qEnvironmentVariable("USERPROFILE");
    if (base.isEmpty()) base = QDir::tempPath();
    return QDir::toNativeSeparators(
        QDir::cleanPath(QDir::fromNativeSeparators(base) + QStringLiteral("/Documents/Quillon AI/meetings")));
}

QString safeMeetingFileName(const QString& id) {
    QString name;
    // Walking code points rather than UTF-16 units gives one "_" for an emoji, not two. Only ASCII
    // reaches the cast below, so it loses nothing.
    for (const char32_t c : trimWhiteSpace(id).toUcs4()) {
        name.append(keptInName(c) ? QChar(static_cast<char16_t>(c)) : QChar(u'_'));
    }
    // Dots go before the cut so that they use up none of the length, and again after it because
    // the cut can expose one: 119 letters, a dot and a letter are cut to end in the dot.
    name = withoutEndDots(withoutEndDots(name).left(kMaxNameLength));
    // Tested last, since trimming can produce a reserved name: "..nul" has become "nul" by now.
    if (name.isEmpty() || isReservedDeviceName(name)) return QStringLiteral("meeting");
    return name;
}

QString LocalWavCopy::Outcome::stopMessage() const {
    if (failed) return QStringLiteral("Could not save the local audio copy.");
    if (path.isEmpty()) return QString();
    QString message = QStringLiteral("Local audio saved to ") + path;
    if (limitReached) message += QStringLiteral(" (it stops at the 4 GiB limit of a WAV file)");
    return message;
}

LocalWavCopy::LocalWavCopy(const QString& name, const QString& folder, std::int64_t maxPcmBytes)
    : _maxPcmBytes(std::clamp<std::int64_t>(maxPcmBytes, 0, kMaxPcmBytes)) {
    if (!_open(safeMeetingFileName(name), folder)) _fail();
}

LocalWavCopy::~LocalWavCopy() { finish(); }

bool LocalWavCopy::_open(const QString& name, const QString& folder) {
    const QDir dir(QDir::fromNativeSeparators(folder));
    if (!dir.mkpath(QStringLiteral("."))) return false;
    const QString folderPath = QDir::cleanPath(dir.absolutePath());
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const QString fileName =
            attempt == 1 ? name + QStringLiteral(".wav") : QStringLiteral("%1 (%2).wav").arg(name).arg(attempt);
        const QString path = dir.absoluteFilePath(fileName);
        // The name is safe by construction; this holds the line should that ever change.
        const QFileInfo info(path);
        if (QDir::cleanPath(info.absolutePath()) != folderPath || info.fileName() != fileName) return false;
        _file.setFileName(path);
        // NewOnly creates the file or fails, in one step: an existing file is never replaced.
        if (_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            _opened = true;
            const QByteArray header = pcm16WavHeader(0);
            return _file.write(header) == header.size();
        }
        // A file that exists means the name is taken and the next number is tried; another cause
        // would likely meet the next name too, so the loop stops.
        if (!QFileInfo::exists(path)) return false;
    }
    return false;
}

void LocalWavCopy::append(const QByteArray& chunk) {
    if (_failed || _finished || _limitReached || chunk.isEmpty()) return;
    const std::int64_t room = _maxPcmBytes - _pcmBytes;
    const auto take = static_cast<qsizetype>(std::min<std::int64_t>(room, chunk.size()));
    // With room for 2 bytes, a chunk of 5 is cut to 2 and sets the flag; a chunk of 2 fits and
    // leaves it unset until more audio comes.
    if (take < chunk.size()) _limitReached = true;
    if (take <= 0) return;
    _buffer.append(chunk.constData(), take);
    _pcmBytes += take;
    if (_buffer.size() < kFlushIntervalBytes) return;
    // Data first, header second: the sizes in the header never cover bytes the file has not taken.
    if (!_writeBuffer() || !_patchHeader(true)) _fail();
}

bool LocalWavCopy::_writeBuffer() {
    if (_buffer.isEmpty()) return true;
    const qint64 written = _file.write(_buffer);
    if (written > 0) _writtenBytes += written;
    const bool complete = written == _buffer.size();
    // Emptied even after a short write, so the unwritten rest is gone and the caller must treat
    // false as final.
    _buffer.truncate(0);
    return complete;
}

bool LocalWavCopy::_patchHeader(bool wholeFrames) {
    const qint64 end = kWavHeaderBytes + _writtenBytes;
    // Clearing the lowest bit turns 16001 bytes into 16000, as the odd byte is half a sample whose
    // other half is still to come.
    const std::int64_t covered = wholeFrames ? _writtenBytes & ~std::int64_t{1} : _writtenBytes;
    const QByteArray header = pcm16WavHeader(static_cast<std::uint64_t>(covered));
    // The last seek puts the position back behind the data, where the next batch continues.
    return _file.seek(0) && _file.write(header) == header.size() && _file.seek(end);
}

void LocalWavCopy::_fail() {
    _failed = true;
    _buffer = QByteArray();
}

LocalWavCopy::Outcome LocalWavCopy::finish() {
    if (_finished) return _outcome;
    _finished = true;
    _outcome.limitReached = _limitReached;
    if (!_file.isOpen()) {
        _outcome.failed = true;
        return _outcome;
    }
    if (_pcmBytes == 0 && !_failed) {
        _file.close();
        _file.remove();
        return _outcome;
    }
    bool ok = !_failed && _writeBuffer();
    // Patched after a failure as well, so the bytes that did reach the file stay playable.
    ok = _patchHeader(false) && ok;
    // The call stands left of &&, here and above, so that it runs even when ok is already false.
    ok = syncToDisk(_file) && ok;
    _file.close();
    if (!ok) _fail();
    if (_failed) {
        _outcome.failed = true;
    } else {
        _outcome.path = QDir::toNativeSeparators(_file.fileName());
    }
    return _outcome;
}

QString LocalWavCopy::path() const {
    return _opened ? QDir::toNativeSeparators(_file.fileName()) : QString();
}

}  // namespace quillon
