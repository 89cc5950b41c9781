// What the killed writer (local_wav_copy_writer.cpp) records and how the kill test checks it:
// 100 ms chunks of a byte pattern that depends on the position in the recording, so any byte of
// the file tells whether it sits where it belongs.
#pragma once

#include <cstdint>

namespace quillon::test {

inline constexpr int kWriterChunkBytes = 3200;

inline char writerSampleByte(std::int64_t position) { return static_cast<char>((position * 7) % 251); }

}  // namespace quillon::test
