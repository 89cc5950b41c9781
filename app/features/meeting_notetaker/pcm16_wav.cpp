/*
 * Writes the RIFF header of the meeting audio field by field and puts the PCM bytes behind it.
 */
#include "app/features/meeting_notetaker/pcm16_wav.h"

namespace quillon {

namespace {

// Shifting puts the lowest byte first whatever the machine's own byte order: 16000 is 0x3E80, so
// four bytes come out as 80 3E 00 00.
void appendLittleEndian(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

}  // namespace

QByteArray pcm16WavHeader(std::uint64_t pcmBytes) {
    QByteArray header;
    header.reserve(kWavHeaderBytes);
    header.append("RIFF", 4);
    // The RIFF size leaves out the first 8 header bytes, the tag and this field, hence 44 - 8 =
    // 36; 32000 bytes of PCM give 32036.
    appendLittleEndian(header, static_cast<std::uint32_t>(pcmBytes + 36), 4);
    header.append("WAVEfmt ", 8);
    appendLittleEndian(header, 16, 4);  // size of the format block
    appendLittleEndian(header, 1, 2);   // PCM
    appendLittleEndian(header, 1, 2);   // mono
    appendLittleEndian(header, kPcmSampleRate, 4);
    appendLittleEndian(header, kPcmBytesPerSecond, 4);
    appendLittleEndian(header, 2, 2);   // bytes per sample frame
    appendLittleEndian(header, 16, 2);  // bits per sample
    header.append("data", 4);
    appendLittleEndian(header, static_cast<std::uint32_t>(pcmBytes), 4);
    return header;
}

QByteArray pcm16Wav(const QByteArray& pcm) {
    QByteArray wav = pcm16WavHeader(static_cast<std::uint64_t>(pcm.size()));
    wav.append(pcm);
    return wav;
}

}  // namespace quillon
