// A process that records into a LocalWavCopy and never stops, for the test that kills it with
// SIGKILL. Chunks come far faster than real time (100 ms of audio every millisecond, as a host
// catching up would send them); after each one the writer prints how many bytes it has taken, so
// the test knows how much audio went in before the kill.
//
//   local_wav_copy_writer FOLDER
#include "app/features/meeting_notetaker/local_wav_copy.h"
#include "tests/app/features/meeting_notetaker/local_wav_copy_writer.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    using namespace quillon;
    if (argc != 2) {
        std::fputs("usage: local_wav_copy_writer FOLDER\n", stderr);
        return 2;
    }
    LocalWavCopy copy(QStringLiteral("killed"), QString::fromLocal8Bit(argv[1]));
    if (copy.failed()) return 1;
    std::int64_t taken = 0;
    QByteArray chunk(test::kWriterChunkBytes, Qt::Uninitialized);
    for (;;) {
        for (int i = 0; i < chunk.size(); ++i) chunk[i] = test::writerSampleByte(taken + i);
        copy.append(chunk);
        taken += chunk.size();
        std::printf("%lld\n", static_cast<long long>(taken));
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
