// Packet conversion to 16 kHz mono 16-bit, resampling across packets, and the input level.
#include "fake_audio_endpoint_provider.h"
#include "host/logic/audio/packet_converter.h"
#include "host/logic/audio/pcm_level.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quillon::host {
namespace {

using testing::bytesOf;
using testing::floatFormat;
using testing::int24Bytes;
using testing::pcmFormat;

// The container size goes through pcmFormat and so sets blockAlign, while the valid bits are only
// recorded: 24 valid bits in a 32-bit container still take 4 bytes per channel.
WaveFormat extensible(std::uint16_t channels, std::uint32_t rate, std::uint16_t container, std::uint16_t valid,
                      std::uint16_t subFormatTag) {
    WaveFormat f = pcmFormat(channels, rate, container);
    f.formatTag = kWaveFormatExtensible;
    f.validBitsPerSample = valid;
    f.subFormatTag = subFormatTag;
    return f;
}

std::vector<float> floats48kEveryThirdFrameMarked() {
    // Frames 0, 3, 6, ... hold 0.5, the rest -1.0: an output taken from any other frame shows.
    std::vector<float> samples;
    for (int f = 0; f < 480; ++f) {
        // Both channels get the same value, so averaging them changes nothing. The 480 frames hold
        // 160 marked ones, and 0.5 * 32767 = 16383.5 truncates to the 16383 that the 48 kHz case
        // expects.
        const float v = f % 3 == 0 ? 0.5f : -1.0f;
        samples.push_back(v);
        samples.push_back(v);
    }
    return samples;
}

struct ConversionCase {
    // Also becomes the end of the test's name, so it must be unique within its suite and made of
    // letters, digits or underscores.
    std::string name;
    WaveFormat format;
    std::vector<std::uint8_t> bytes;
    std::uint32_t frames;  // 0: bytes / blockAlign
    std::vector<std::int16_t> expected;
    // The level of the converted samples, not of the input bytes.
    int level;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would print the struct as raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class PacketConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(PacketConversion, GivesExactSamplesAndLevel) {
    const ConversionCase& c = GetParam();
    auto converter = PacketConverter::create(c.format);
    ASSERT_TRUE(converter.has_value());
    // A count given in the case may claim more frames than the bytes hold, as the short buffer
    // case does with 5 frames over 6 bytes.
    const std::uint32_t frames = c.frames ? c.frames : std::uint32_t(c.bytes.size() / c.format.blockAlign);
    std::vector<std::int16_t> out;
    // The return value is checked as the number of samples added, which equals the whole output
    // here because out starts empty.
    EXPECT_EQ(converter->convert(c.bytes, frames, out), c.expected.size());
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(pcmLevel(out), c.level);
}

// The expected values pin down rounding and order of work. Stereo float -1.0 and 0.5 scale to
// -32767 and 16383, whose average is -8192; averaging before scaling would give -8191. From 8 kHz,
// each second output lies halfway between two frames: -100 and 7 give -46.5, cut to -46. The last
// frame has no right-hand neighbour, so 4 frames give 7 samples and not 8. Unsigned 8-bit is
// centred on 128, so 255 becomes 127 * 256 = 32512.
INSTANTIATE_TEST_SUITE_P(
    Formats, PacketConversion,
    ::testing::Values(
        ConversionCase{"Int16MonoAt16kPassesThrough", pcmFormat(1, 16000, 16),
                       bytesOf<std::int16_t>({0, 1000, -1000, 32767, -32768}), 0, {0, 1000, -1000, 32767, -32768}, 88},
        ConversionCase{"Int16StereoAveragesTruncatingTowardZero", pcmFormat(2, 16000, 16),
                       bytesOf<std::int16_t>({-3, 2, 3, -2, 5, 6, -32768, -32768, 32767, 32767}), 0,
                       {0, 0, 5, -32768, 32767}, 88},
        ConversionCase{"Float32ClampsScalesBy32767AndTruncates", floatFormat(1, 16000),
                       bytesOf<float>({1.5f, -1.0f, -2.0f, 0.5f, -0.25f, 0.0f}), 0,
                       {32767, -32767, -32767, 16383, -8191, 0}, 100},
        ConversionCase{"Float32StereoScalesEachChannelThenAverages", floatFormat(2, 16000),
                       bytesOf<float>({1.0f, 0.0f, -1.0f, 0.5f, 0.1f, 0.1f}), 0, {16383, -8192, 3276}, 45},
        ConversionCase{"Float32Stereo48kTakesEveryThirdFrame", floatFormat(2, 48000),
                       bytesOf<float>(floats48kEveryThirdFrameMarked()), 0, std::vector<std::int16_t>(160, 16383), 69},
        ConversionCase{"Int16At44k1Gives160SamplesFrom441Frames", pcmFormat(1, 44100, 16),
                       bytesOf<std::int16_t>(std::vector<std::int16_t>(441, -1234)), 0,
                       std::vector<std::int16_t>(160, -1234), 5},
        ConversionCase{"Int16At8kInterpolatesHalfway", pcmFormat(1, 8000, 16),
                       bytesOf<std::int16_t>({0, 100, -100, 7}), 0, {0, 50, 100, 0, -100, -46, 7}, 0},
        ConversionCase{"OneFrameAt48kGivesTheFirstFrame", pcmFormat(2, 48000, 16),
                       bytesOf<std::int16_t>({100, 300}), 0, {200}, 0},
        ConversionCase{"Int24PackedKeepsTheTopSixteenBits", pcmFormat(1, 16000, 24),
                       int24Bytes({0x7FFFFF, -0x800000, 0x000100, -1, 0x123456, 0x0000FF}), 0,
                       {32767, -32768, 1, -1, 0x1234, 0}, 81},
        ConversionCase{"Int32KeepsTheTopSixteenBits", pcmFormat(1, 16000, 32),
                       bytesOf<std::int32_t>({0x7FFFFFFF, std::numeric_limits<std::int32_t>::min(), 0x00010000,
                                              -65536, -1}),
                       0, {32767, -32768, 1, -1, -1}, 88},
        ConversionCase{"Extensible24In32Stereo48k", extensible(2, 48000, 32, 24, kWaveFormatPcm),
                       bytesOf<std::int32_t>({0x7FFFFF00, 0x7FFFFF00, 5 << 8, 5 << 8, 9 << 8, 9 << 8}), 0, {32767}, 100},
        ConversionCase{"ExtensibleFloatReadsAsFloat", extensible(2, 16000, 32, 32, kWaveFormatIeeeFloat),
                       bytesOf<float>({1.0f, 0.0f, -1.0f, 0.5f}), 0, {16383, -8192}, 55},
        ConversionCase{"Unsigned8Recentres", pcmFormat(1, 16000, 8), std::vector<std::uint8_t>{128, 255, 0}, 0,
                       {0, 32512, -32768}, 100},
        ConversionCase{"Float64ClampsAndScales",
                       [] { WaveFormat f = pcmFormat(1, 16000, 64); f.formatTag = kWaveFormatIeeeFloat; return f; }(),
                       bytesOf<double>({0.5, -7.0}), 0, {16383, -32767}, 100},
        ConversionCase{"ShortBufferConvertsOnlyItsWholeFrames", pcmFormat(1, 16000, 16),
                       bytesOf<std::int16_t>({1, 2, 3}), 5, {1, 2, 3}, 0}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

struct UnsupportedCase {
    std::string name;
    WaveFormat format;
};

void PrintTo(const UnsupportedCase& c, std::ostream* os) { *os << c.name; }

class UnsupportedFormat : public ::testing::TestWithParam<UnsupportedCase> {};

// The encoding lookup and the converter's factory must agree on a refusal, so both are checked.
TEST_P(UnsupportedFormat, HasNoConverter) {
    EXPECT_FALSE(sampleEncodingOf(GetParam().format).has_value());
    EXPECT_FALSE(PacketConverter::create(GetParam().format).has_value());
}

// The lambdas change fields after pcmFormat has derived blockAlign, so the format contradicts
// itself in the way the case needs. Two 16-bit channels need 4 bytes a frame, for example, and
// that case claims 2. Passing 12 bits to pcmFormat would also have changed blockAlign from 2 to 1.
INSTANTIATE_TEST_SUITE_P(
    Formats, UnsupportedFormat,
    ::testing::Values(
        UnsupportedCase{"ExtensibleWithUnknownSubFormat", extensible(2, 48000, 16, 16, 0)},
        UnsupportedCase{"ExtensibleWithMoreValidBitsThanItsContainer", extensible(1, 48000, 16, 24, kWaveFormatPcm)},
        UnsupportedCase{"ALaw", [] { WaveFormat f = pcmFormat(1, 8000, 8); f.formatTag = 6; return f; }()},
        UnsupportedCase{"HalfFloat", [] { WaveFormat f = pcmFormat(1, 48000, 16); f.formatTag = kWaveFormatIeeeFloat; return f; }()},
        UnsupportedCase{"TwelveBitContainer", [] { WaveFormat f = pcmFormat(1, 48000, 16); f.bitsPerSample = 12; return f; }()},
        UnsupportedCase{"FrameSizeNotMatchingChannels", [] { WaveFormat f = pcmFormat(2, 48000, 16); f.blockAlign = 2; return f; }()},
        UnsupportedCase{"NoChannels", [] { WaveFormat f = pcmFormat(1, 48000, 16); f.channels = 0; f.blockAlign = 0; return f; }()},
        UnsupportedCase{"NoSampleRate", pcmFormat(1, 0, 16)}),
    [](const ::testing::TestParamInfo<UnsupportedCase>& info) { return info.param.name; });

TEST(PacketConversion, SilentFlagIsTheCallersBusinessButEmptyInputGivesNothing) {
    auto converter = PacketConverter::create(pcmFormat(1, 16000, 16));
    ASSERT_TRUE(converter);
    std::vector<std::int16_t> out;
    EXPECT_EQ(converter->convert({}, 0, out), 0u);
    // Ten frames are claimed but there are no bytes, so the buffer's size has to limit the count.
    EXPECT_EQ(converter->convert({}, 10, out), 0u);
    EXPECT_TRUE(out.empty());
}

// However the endpoint cuts its packets, a source gives the same samples as one long packet:
// nothing is lost or doubled at packet boundaries, so an hour stays an hour.
class ChunkedResampling : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ChunkedResampling, MatchesOneLongPacket) {
    const std::uint32_t rate = GetParam();
    // A fixed seed for each rate gives the same samples and packet cuts on every run with the same
    // standard library.
    std::mt19937 random(rate);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<std::int16_t> input(static_cast<std::size_t>(rate));  // one second
    for (auto& s : input) s = static_cast<std::int16_t>(sample(random));

    auto whole = PacketConverter::create(pcmFormat(1, rate, 16));
    std::vector<std::int16_t> expected;
    whole->convert(bytesOf(input), std::uint32_t(input.size()), expected);

    auto chunked = PacketConverter::create(pcmFormat(1, rate, 16));
    std::vector<std::int16_t> out;
    std::uniform_int_distribution<int> packet(1, 700);
    for (std::size_t at = 0; at < input.size();) {
        // The last packet is cut to what is left, otherwise the iterators below would run past the
        // end of the input.
        const std::size_t n = std::min<std::size_t>(std::size_t(packet(random)), input.size() - at);
        std::vector<std::int16_t> part(input.begin() + std::ptrdiff_t(at), input.begin() + std::ptrdiff_t(at + n));
        // One converter and one output serve all the packets: its position between input frames
        // has to carry over from call to call, and the samples are appended.
        chunked->convert(bytesOf(part), std::uint32_t(n), out);
        at += n;
    }
    EXPECT_EQ(out, expected);
    // One second of input is one second at 16 kHz, less at most the sample still waiting for its
    // right-hand neighbour.
    EXPECT_GE(out.size(), 15999u);
    // At 8000 Hz the outputs are half a frame apart. Output 15998 falls on the last frame, 7999,
    // but output 15999 would fall at 7999.5 and need frame 8000, so 15999 samples come out. At
    // 48000 Hz the last output falls on frame 47997 and all 16000 come out.
    EXPECT_LE(out.size(), 16000u);
}

// The rates cover upsampling, no change, whole steps (48000 / 16000 = 3) and fractional ones
// (44100 / 16000 = 2.75625), where the position rarely falls on a frame.
INSTANTIATE_TEST_SUITE_P(Rates, ChunkedResampling, ::testing::Values(8000u, 16000u, 22050u, 44100u, 48000u, 96000u));

TEST(ChunkedResampling, OneFramePacketsAt48kGiveOneSampleInThree) {
    auto converter = PacketConverter::create(pcmFormat(1, 48000, 16));
    std::vector<std::int16_t> out;
    // Each frame's value is its index, so the output shows which frames were taken. Two calls in
    // three add nothing, and the position must survive those as well.
    for (std::int16_t f = 0; f < 30; ++f) converter->convert(bytesOf<std::int16_t>({f}), 1, out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27}));
}

struct LevelCase {
    std::string name;
    std::vector<std::int16_t> samples;
    int level;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class InputLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(InputLevel, IsRmsOver32768Times140Clamped) { EXPECT_EQ(pcmLevel(GetParam().samples), GetParam().level); }

// The two RMS cases sit on either side of a whole level: 11703 * 140 / 32768 is just over 50,
// while 11702 gives 49.996, which is truncated to 49. The negative samples there show that the
// sign doesn't matter. A lone -32768 would reach 140 without the clamp, and no samples at all must
// give 0 although there is nothing to average.
INSTANTIATE_TEST_SUITE_P(
    Levels, InputLevel,
    ::testing::Values(LevelCase{"NoSamples", {}, 0}, LevelCase{"Silence", std::vector<std::int16_t>(160, 0), 0},
                      LevelCase{"FullScaleSquareClampsTo100", {32767, -32767, 32767, -32767}, 100},
                      LevelCase{"Rms11703Is50", std::vector<std::int16_t>(64, 11703), 50},
                      LevelCase{"Rms11702Is49", std::vector<std::int16_t>(64, -11702), 49},
                      LevelCase{"MostNegativeSampleClamps", {-32768}, 100}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quillon::host
