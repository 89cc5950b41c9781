// The local WAV copy on real files in a temporary folder: the header, chunks joined exactly,
// names that must not leave the folder or replace a file, a folder that cannot be made, a file
// that is playable before the stop, and a writing process killed with SIGKILL whose file opens
// in Python's wave module with less than a second lost.
#include "app/features/meeting_notetaker/local_wav_copy.h"
#include "app/features/meeting_notetaker/pcm16_wav.h"
#include "tests/app/features/meeting_notetaker/local_wav_copy_writer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon {
namespace {

// Goes from the highest byte down, shifting left each time, so bytes 90 0C 00 00 give 0x0C90,
// which is 3216. The cast to an unsigned byte keeps values of 0x80 and above from being
// sign-extended into the upper bits. The caller must make sure that four bytes exist at the
// offset.
std::uint32_t le32(const QByteArray& bytes, int offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return value;
}

std::uint16_t le16(const QByteArray& bytes, int offset) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                      (static_cast<std::uint8_t>(bytes[offset + 1]) << 8));
}

// Each byte is the low eight bits of 7 * i + seed, so seed 1 gives 1, 8, 15 and so on. Different
// seeds give chunks that differ at the same index, which lets a comparison notice swapped or
// repeated chunks.
QByteArray pcmOf(qsizetype size, int seed = 0) {
    QByteArray pcm(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) pcm[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return pcm;
}

// A file that cannot be opened reads as empty, the same as a file of no bytes, so callers rely on
// a size or content check to notice it.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A well-formed 16 kHz mono 16-bit WAV whose two sizes agree with the file's length.
void expectValidWav(const QByteArray& file) {
    // The assertion comes first because the reads below index into the header. It leaves only this
    // helper: the calling test records the failure and carries on.
    ASSERT_GE(file.size(), kWavHeaderBytes);
    EXPECT_EQ(file.left(4), "RIFF");
    // The RIFF size leaves out its own eight leading bytes, the tag and the size field, so a file
    // of 3244 bytes must say 3236.
    EXPECT_EQ(le32(file, 4), static_cast<std::uint32_t>(file.size() - 8));
    EXPECT_EQ(file.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(file, 16), 16u);
    EXPECT_EQ(le16(file, 20), 1u);
    EXPECT_EQ(le16(file, 22), 1u);
    EXPECT_EQ(le32(file, 24), 16000u);
    // The byte rate is 16000 frames of one 2-byte sample, 32000 bytes a second; the next field is
    // the 2 bytes of one frame.
    EXPECT_EQ(le32(file, 28), 32000u);
    EXPECT_EQ(le16(file, 32), 2u);
    EXPECT_EQ(le16(file, 34), 16u);
    EXPECT_EQ(file.mid(36, 4), "data");
    EXPECT_EQ(le32(file, 40), static_cast<std::uint32_t>(file.size() - kWavHeaderBytes));
}

class LocalWavCopyTest : public testing::Test {
protected:
    // None of these three levels exists when a test starts, so a LocalWavCopy has to make them
    // itself unless the test prepares the path.
    QString folder() const { return _root.filePath(QStringLiteral("Documents/Quillon AI/meetings")); }
    QStringList wavFiles() const { return QDir(folder()).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name); }

    // GoogleTest builds a new fixture for each test, so each starts with an empty root, and the
    // directory is removed along with the fixture.
    QTemporaryDir _root;
};

TEST(Pcm16Wav, IsTheHeaderAndTheBytesUnchanged) {
    const QByteArray pcm = pcmOf(3200);
    const QByteArray wav = pcm16Wav(pcm);
    ASSERT_EQ(wav.size(), 3244);
    expectValidWav(wav);
    EXPECT_EQ(le32(wav, 4), 3236u);
    EXPECT_EQ(le32(wav, 40), 3200u);
    EXPECT_EQ(wav.mid(44), pcm);
    EXPECT_EQ(wav.left(44), pcm16WavHeader(3200));
    // Sizes beyond 32 bits keep their low bits, as the header can hold no more.
    EXPECT_EQ(le32(pcm16WavHeader(0x1'0000'0010ULL), 40), 0x10u);
}

TEST_F(LocalWavCopyTest, ThirtyTwoHundredBytesMakeAFileOf3244) {
    const QByteArray pcm = pcmOf(3200);
    LocalWavCopy copy(QStringLiteral("m-1"), folder());
    copy.append(pcm);
    const LocalWavCopy::Outcome outcome = copy.finish();
    ASSERT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.path, QDir::toNativeSeparators(QDir(folder()).filePath(QStringLiteral("m-1.wav"))));
    EXPECT_EQ(outcome.stopMessage(), QStringLiteral("Local audio saved to ") + outcome.path);
    const QByteArray file = readFile(outcome.path);
    ASSERT_EQ(file.size(), 3244);
    EXPECT_EQ(le32(file, 4), 3236u);
    EXPECT_EQ(le32(file, 40), 3200u);
    EXPECT_EQ(file, pcm16Wav(pcm));
}

TEST_F(LocalWavCopyTest, OddChunkSizesJoinExactly) {
    QByteArray joined;
    LocalWavCopy copy(QStringLiteral("odd"), folder());
    // The seed goes up with each chunk, so even the two one-byte chunks differ and a lost or
    // reordered chunk changes the joined bytes.
    int seed = 0;
    // Across the write buffer and the header patches, with chunks of every awkward size.
    for (const qsizetype size : {1, 3, 7, 4095, 70001, 1, 160001, 3199, 5}) {
        const QByteArray chunk = pcmOf(size, ++seed);
        joined += chunk;
        copy.append(chunk);
    }
    // An empty chunk must add nothing: the file and the byte count below still have to match the
    // 237313 bytes joined in the loop.
    copy.append(QByteArray());
    const LocalWavCopy::Outcome outcome = copy.finish();
    ASSERT_FALSE(outcome.failed);
    EXPECT_EQ(readFile(outcome.path), pcm16Wav(joined));
    EXPECT_EQ(copy.pcmBytes(), joined.size());
}

struct NameCase {
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    // GoogleTest finds this by argument-dependent lookup. Without it a failure would show the
    // struct as raw bytes, including the pointer inside the QString.
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
    QString id;
    QString file;
};

class LocalWavCopyNames : public LocalWavCopyTest, public testing::WithParamInterface<NameCase> {};

TEST_P(LocalWavCopyNames, AHostileIdStaysInsideTheFolder) {
    LocalWavCopy copy(GetParam().id, folder());
    copy.append(pcmOf(64));
    const LocalWavCopy::Outcome outcome = copy.finish();
    ASSERT_FALSE(outcome.failed);
    // The outcome's path has native separators, while QFileInfo works with forward slashes, so it
    // is converted back before it is taken apart.
    const QFileInfo info(QDir::fromNativeSeparators(outcome.path));
    EXPECT_EQ(QDir::cleanPath(info.absolutePath()), QDir::cleanPath(QDir(folder()).absolutePath()));
    EXPECT_EQ(info.fileName(), GetParam().file);
    EXPECT_EQ(wavFiles(), QStringList{GetParam().file});
    // Nothing was written beside or above the folder.
    EXPECT_EQ(QDir(_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Documents"});
}

// The expected names fit one order: blanks and dots come off both ends, then each remaining
// character that is not kept becomes one underscore. So "../x" loses its dots and turns into "_x",
// and "C:\x" gets two underscores. Dots inside a name stay, as in "_.._.._etc_passwd". The emoji
// counts as one character although a QString stores it in two units. Names with nothing left and
// device names, with or without an extension, fall back to "meeting", and long names are cut to
// 120 characters before ".wav".
INSTANTIATE_TEST_SUITE_P(
    Meetings, LocalWavCopyNames,
    testing::Values(NameCase{"ParentSlash", "../x", "_x.wav"},
                    NameCase{"ParentBackslash", "..\\x", "_x.wav"},
                    NameCase{"ADeepParent", "../../../etc/passwd", "_.._.._etc_passwd.wav"},
                    NameCase{"ADriveLetter", "C:\\x", "C__x.wav"},
                    NameCase{"ASubfolder", "a/b", "a_b.wav"},
                    NameCase{"ADevice", "CON", "meeting.wav"},
                    NameCase{"ADeviceInLowerCaseWithAnExtension", "nul.txt", "meeting.wav"},
                    NameCase{"APort", "COM1", "meeting.wav"},
                    NameCase{"NotAPort", "COM10", "COM10.wav"},
                    NameCase{"Empty", "", "meeting.wav"},
                    NameCase{"ADot", ".", "meeting.wav"},
                    NameCase{"TwoDots", "..", "meeting.wav"},
                    NameCase{"BlanksAndDotsAtTheEnds", "  .hidden. ", "hidden.wav"},
                    NameCase{"NonAscii", QString::fromUtf8("r\xC3\xA9union \xF0\x9F\x8E\xA4"), "r_union__.wav"},
                    NameCase{"ThreeHundredCharacters", QString(300, u'a'), QString(120, u'a') + ".wav"},
                    NameCase{"AnOrdinaryId", "6f1c2d3e-aa_01", "6f1c2d3e-aa_01.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalWavCopyTest, AnExistingFileIsKeptAndTheNameGainsANumber) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    // Both the plain name and the first numbered one are taken, so the copy has to keep counting
    // until it finds a free name, here number 3.
    for (const char* name : {"m1.wav", "m1 (2).wav"}) {
        QFile existing(QDir(folder()).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
    }
    LocalWavCopy copy(QStringLiteral("m1"), folder());
    copy.append(pcmOf(32));
    const LocalWavCopy::Outcome outcome = copy.finish();
    ASSERT_FALSE(outcome.failed);
    EXPECT_EQ(QFileInfo(outcome.path).fileName(), QStringLiteral("m1 (3).wav"));
    EXPECT_EQ(readFile(QDir(folder()).filePath("m1.wav")), "keep me");
    EXPECT_EQ(readFile(QDir(folder()).filePath("m1 (2).wav")), "keep me");
}

TEST_F(LocalWavCopyTest, AFileWhereTheFolderShouldBeIsAReportedFailure) {
    // A plain file called Documents sits where the first folder level belongs, so the path below
    // it cannot be created.
    QFile blocker(_root.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LocalWavCopy copy(QStringLiteral("m1"), folder());
    EXPECT_TRUE(copy.failed());
    // Appending after a failed start must be harmless, because the recording goes on delivering
    // audio whether or not the copy works.
    copy.append(pcmOf(3200));
    const LocalWavCopy::Outcome outcome = copy.finish();
    EXPECT_TRUE(outcome.failed);
    EXPECT_TRUE(outcome.path.isEmpty());
    EXPECT_EQ(outcome.stopMessage(), QStringLiteral("Could not save the local audio copy."));
}

TEST_F(LocalWavCopyTest, NoChunkLeavesNoFileAndNoMessage) {
    LocalWavCopy copy(QStringLiteral("m1"), folder());
    EXPECT_EQ(wavFiles(), QStringList{"m1.wav"});  // made when the recording began
    const LocalWavCopy::Outcome outcome = copy.finish();
    // A recording without audio is not a failure: the empty path and message set it apart from the
    // failed case, and finish removes the file that the constructor made.
    EXPECT_FALSE(outcome.failed);
    EXPECT_TRUE(outcome.path.isEmpty());
    EXPECT_TRUE(outcome.stopMessage().isEmpty());
    EXPECT_TRUE(wavFiles().isEmpty());
}

TEST_F(LocalWavCopyTest, TheFileIsAValidWavBeforeTheStopAfterAPatch) {
    LocalWavCopy copy(QStringLiteral("live"), folder());
    const QString path = QDir::fromNativeSeparators(copy.path());
    expectValidWav(readFile(path));  // the zero-size header, written at once
    EXPECT_EQ(readFile(path).size(), kWavHeaderBytes);

    // Six seconds and a fifth in 100 ms chunks: six seconds are in the file and its header, the
    // last fifth waits in the buffer.
    for (int i = 0; i < 62; ++i) copy.append(pcmOf(3200, i));
    // Reads through a separate handle while the copy is still open, so it sees only what the copy
    // has already written out and not what waits in its buffer.
    const QByteArray meanwhile = readFile(path);
    expectValidWav(meanwhile);
    // Sixty chunks of 3200 bytes are 192000 bytes, or 12 intervals of 16000. The last two chunks,
    // 6400 bytes, appear only after finish, which brings the audio to 198400.
    EXPECT_EQ(meanwhile.size(), kWavHeaderBytes + 12 * LocalWavCopy::kFlushIntervalBytes);

    const LocalWavCopy::Outcome outcome = copy.finish();
    ASSERT_FALSE(outcome.failed);
    const QByteArray finished = readFile(path);
    expectValidWav(finished);
    EXPECT_EQ(finished.size(), kWavHeaderBytes + 62 * 3200);
}

TEST_F(LocalWavCopyTest, ACopyNeverFinishedIsCompletedWhenItGoes) {
    QString path;
    {
        // The inner scope ends without a call to finish, so the destructor has to write the
        // buffered 1000 bytes and correct the header sizes.
        LocalWavCopy copy(QStringLiteral("abandoned"), folder());
        path = QDir::fromNativeSeparators(copy.path());
        copy.append(pcmOf(1000));
    }
    const QByteArray file = readFile(path);
    expectValidWav(file);
    EXPECT_EQ(file, pcm16Wav(pcmOf(1000)));
}

TEST_F(LocalWavCopyTest, AtTheSizeLimitTheCopyStopsGrowingAndTheStopSaysSo) {
    // The third argument lowers the limit on audio bytes to 5000, so the limit can be reached
    // without writing gigabytes. The first chunk fits whole, the second gives its first 5000 -
    // 3200 = 1800 bytes, and the third adds nothing.
    LocalWavCopy copy(QStringLiteral("long"), folder(), 5000);
    copy.append(pcmOf(3200));
    copy.append(pcmOf(3200, 1));
    copy.append(pcmOf(3200, 2));
    const LocalWavCopy::Outcome outcome = copy.finish();
    ASSERT_FALSE(outcome.failed);
    EXPECT_TRUE(outcome.limitReached);
    EXPECT_EQ(readFile(outcome.path), pcm16Wav(pcmOf(3200) + pcmOf(3200, 1).left(1800)));
    EXPECT_EQ(outcome.stopMessage(),
              QStringLiteral("Local audio saved to ") + outcome.path +
                  QStringLiteral(" (it stops at the 4 GiB limit of a WAV file)"));
    // The RIFF size is the audio plus 36 header bytes and must fit in 32 bits. The largest value,
    // 0xFFFFFFFF, is odd, so the limit stays one below it to keep the audio an even number of
    // bytes, that is, whole 16-bit samples.
    EXPECT_EQ(LocalWavCopy::kMaxPcmBytes + 36, 0xFFFFFFFFLL - 1);
}

TEST_F(LocalWavCopyTest, FinishTwiceGivesTheSameOutcome) {
    LocalWavCopy copy(QStringLiteral("twice"), folder());
    copy.append(pcmOf(10));
    const auto first = copy.finish();
    // Audio that arrives after finish must be dropped, so the file keeps 44 + 10 bytes and the
    // second outcome names the same path.
    copy.append(pcmOf(10));
    const auto second = copy.finish();
    EXPECT_EQ(first.path, second.path);
    EXPECT_EQ(readFile(first.path).size(), kWavHeaderBytes + 10);
}

// ---- a recording killed mid-way ----

// Opens the file as it stands, as the user's own tools would, and prints its format, its frame
// count, how many bytes of frames it read and their SHA-256.
constexpr char kReadWithPythonWave[] =
    "import hashlib, sys, wave\n"
    "with wave.open(sys.argv[1], 'rb') as w:\n"
    "    frames = w.readframes(w.getnframes())\n"
    "    print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), len(frames),\n"
    "          hashlib.sha256(frames).hexdigest())\n";

struct KillCase {
    const char* name;
    friend void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }
    // The audio the writer has taken, at least, when it is killed.
    std::int64_t bytes;
};

class LocalWavCopyKilled : public LocalWavCopyTest, public testing::WithParamInterface<KillCase> {};

TEST_P(LocalWavCopyKilled, LosesLessThanASecondAndLeavesAFileThatOpens) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // A missing python3 fails the test instead of skipping it, since without it nothing would
    // check that the file opens.
    ASSERT_FALSE(python.isEmpty()) << "python3 reads the killed copy";
    QProcess writer;
    writer.start(QStringLiteral(QUILLON_LOCAL_WAV_WRITER), {folder()});
    ASSERT_TRUE(writer.waitForStarted());
    // Output arrives in pieces that may end in the middle of a number, so it is all collected here
    // and only complete lines are parsed.
    QByteArray printed;
    // The total of the writer's last whole line.
    const auto taken = [&printed]() -> std::int64_t {
        // With "3200\n6400\n96" received, the last newline follows 6400, so the result is 6400 and
        // the unfinished 96 is ignored.
        const qsizetype end = printed.lastIndexOf('\n');
        if (end < 0) return 0;
        // The guard for a newline at index 0 matters because lastIndexOf takes a start of -1 to
        // mean the last character, which would search the whole text again.
        const qsizetype start = end == 0 ? 0 : printed.lastIndexOf('\n', end - 1) + 1;
        return printed.mid(start, end - start).toLongLong();
    };
    while (taken() < GetParam().bytes) {
        ASSERT_TRUE(writer.waitForReadyRead(10000)) << "the writer stopped: " << writer.readAllStandardError().toStdString();
        printed += writer.readAllStandardOutput();
    }
    writer.kill();  // SIGKILL: no destructor, no flush, no last patch
    ASSERT_TRUE(writer.waitForFinished());
    // Lines printed before the kill can still be in the pipe. Leaving them out would make the
    // recorded total too small and could put the kept audio above it.
    printed += writer.readAllStandardOutput();
    // Confirms that the signal ended the writer, not an early return such as the one for a copy
    // that failed to start.
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
    // One more chunk may have gone in after the last line the writer printed.
    const std::int64_t recorded = taken() + test::kWriterChunkBytes;

    QProcess reader;
    reader.start(python, {QStringLiteral("-c"), QString::fromLatin1(kReadWithPythonWave),
                          QDir(folder()).filePath(QStringLiteral("killed.wav"))});
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // simplified drops the newline that print adds, so the split gives exactly the six printed
    // values.
    const QStringList fields = QString::fromLatin1(reader.readAllStandardOutput()).simplified().split(u' ');
    ASSERT_EQ(fields.size(), 6) << fields.join(u' ').toStdString();
    EXPECT_EQ(fields[0], QStringLiteral("1"));
    EXPECT_EQ(fields[1], QStringLiteral("2"));
    EXPECT_EQ(fields[2], QStringLiteral("16000"));
    const std::int64_t kept = fields[3].toLongLong() * 2;
    // Python returns fewer bytes when the header promises more than the file holds, so this fails
    // if the header sizes ever get ahead of the audio on disk.
    EXPECT_EQ(fields[4].toLongLong(), kept) << "every frame the header counts is in the file";
    EXPECT_LE(kept, recorded);
    // Even a full flush interval of 16000 bytes plus the 3200 allowed for an unprinted chunk is
    // 19200 bytes, well under the 32000 of one second.
    EXPECT_LT(recorded - kept, kPcmBytesPerSecond)
        << "lost " << (recorded - kept) << " bytes of " << recorded << " recorded";
    // The frames are the audio recorded, each in its place.
    QByteArray expected(static_cast<qsizetype>(kept), Qt::Uninitialized);
    // The pattern repeats every 251 bytes and a chunk of 3200 is not a multiple of that, so a
    // missing chunk would shift all that follows and change the hash.
    for (qsizetype i = 0; i < expected.size(); ++i) expected[i] = test::writerSampleByte(i);
    EXPECT_EQ(fields[5].toLatin1(), QCryptographicHash::hash(expected, QCryptographicHash::Sha256).toHex());
}

// The amounts fall between flush intervals: 150400 is nine intervals of 16000 and 6400 bytes more.
// The first is less than one interval, so the kill may come while the file still has only its
// header. Each is a minimum, as the writer keeps going until the signal lands.
INSTANTIATE_TEST_SUITE_P(Meetings, LocalWavCopyKilled,
                         testing::Values(KillCase{"AfterATenthOfASecond", 3200},
                                         KillCase{"AfterFourPointSevenSeconds", 150400},
                                         KillCase{"AfterThirteenPointThreeSeconds", 425600},
                                         KillCase{"AfterHalfAMinuteAndABit", 30 * 32000 + 9600}),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder follows USERPROFILE, and the temporary folder where it is unset.
class MeetingAudioFolder : public testing::Test {
protected:
    // Keeps the value and whether it was set, because qgetenv returns an empty array both for an
    // unset variable and for an empty one. The environment belongs to the whole process, so the
    // destructor must restore the exact state for later tests.
    MeetingAudioFolder() : _saved(qgetenv("USERPROFILE")), _had(qEnvironmentVariableIsSet("USERPROFILE")) {}
    ~MeetingAudioFolder() override {
        if (_had) {
            qputenv("USERPROFILE", _saved);
        } else {
            qunsetenv("USERPROFILE");
        }
    }

private:
    QByteArray _saved;
    bool _had;
};

TEST_F(MeetingAudioFolder, IsDocumentsQuillonAiMeetingsUnderTheProfileOrTheTemporaryFolder) {
    QTemporaryDir profile;
    qputenv("USERPROFILE", QFile::encodeName(profile.path()));
    EXPECT_EQ(meetingAudioFolder(), QDir::toNativeSeparators(profile.path() + "/Documents/Quillon AI/meetings"));
    qunsetenv("USERPROFILE");
    EXPECT_EQ(meetingAudioFolder(), QDir::toNativeSeparators(QDir::tempPath() + "/Documents/Quillon AI/meetings"));
    // An empty value must count as unset; otherwise the folder would start at the root, as
    // "/Documents/Quillon AI/meetings".
    qputenv("USERPROFILE", "");
    EXPECT_EQ(meetingAudioFolder(), QDir::toNativeSeparators(QDir::tempPath() + "/Documents/Quillon AI/meetings"));
}

}  // namespace
}  // namespace quillon
