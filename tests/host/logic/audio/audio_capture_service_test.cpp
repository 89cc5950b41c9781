// The "quillon/audio" and "quillon/audio_pcm" contract, driven from the application's side of
// an in-process messenger, with the capture threads reading fake endpoints.
#include "engine/core/channels.h"
#include "engine/core/messenger.h"
#include "fake_audio_endpoint_provider.h"
#include "host/logic/audio/audio_capture_service.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quillon::host {
namespace {

using namespace std::chrono_literals;
using quillon::engine::EncodableList;
using quillon::engine::EncodableMap;
using quillon::engine::EncodableValue;
using quillon::engine::MethodReply;
using testing::bytesOf;
using testing::FakeAudioEndpointProvider;
using testing::FakeEndpoint;
using testing::floatFormat;
using testing::kTicksPerMs;
using testing::pcmFormat;
using testing::samplesOf;

// Fast enough that no test waits long; the start check still allows a second in total.
CaptureTimings fastTimings() {
    // The product of the last two values bounds how long a start may take: 500 checks of 2 ms make
    // one second.
    CaptureTimings t;
    t.pollInterval = 1ms;
    t.startCheckInterval = 2ms;
    t.startChecks = 500;
    return t;
}

// Counts up by one per sample, so a lost, repeated or swapped sample changes the result. Ramps can
// be chained: ramp(0, 320) followed by ramp(320, 320) equals ramp(0, 640).
std::vector<std::int16_t> ramp(std::int16_t from, std::size_t n) {
    std::vector<std::int16_t> samples(n);
    for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<std::int16_t>(from + std::int16_t(i));
    return samples;
}

std::vector<std::int16_t> joined(std::initializer_list<std::vector<std::int16_t>> parts) {
    std::vector<std::int16_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Sends all three keys every time, with an empty id standing for the default endpoint. Cases with
// missing or wrongly typed keys build their maps by hand.
EncodableValue startArgs(const char* source, const char* inputId = "", const char* outputId = "") {
    return EncodableMap{{EncodableValue("source"), EncodableValue(source)},
                        {EncodableValue("inputId"), EncodableValue(inputId)},
                        {EncodableValue("outputId"), EncodableValue(outputId)}};
}

// Plays the application against a real service. Messages in both directions wait in the manual
// runner until a test pumps it, while capture threads read the fake endpoints in the background. A
// test therefore pushes packets, waits for the threads to take them, and then pumps to receive the
// events.
class AudioChannels : public ::testing::Test {
protected:
    // The request to listen is only queued here; the pump in SetUp delivers it before a test body
    // starts.
    AudioChannels() { _listener.listen({}, {[this](const EncodableValue& e) { onEvent(e); }, {}, {}}); }

    void SetUp() override { pump(); }

    // The service goes while the provider, runner and log it can still reach are alive. The tasks
    // it leaves behind are then run, and a queued flush finds _service empty and does nothing.
    ~AudioChannels() override {
        _service.reset();
        _runner.runUntilIdle();
    }

    void onEvent(const EncodableValue& event) {
        const auto* bytes = event.getIf<quillon::engine::ByteList>();
        ASSERT_NE(bytes, nullptr) << "every PCM event is a byte list";
        EXPECT_GT(bytes->size(), 0u);
        // A sample takes two bytes, so an odd length would mean one was cut in half between
        // events.
        EXPECT_EQ(bytes->size() % 2, 0u);
        // Events and replies go into one log, which is how tests check which of them arrived
        // first.
        _log.push_back("event");
        const auto samples = samplesOf(*bytes);
        _received.insert(_received.end(), samples.begin(), samples.end());
    }

    void pump() { _runner.runUntilIdle(); }

    // Sends a request and keeps running queued tasks until it is answered or five seconds are
    // over. An empty queue is no reason to stop, since an answer may depend on a capture thread,
    // so the loop sleeps for 1 ms and tries again.
    MethodReply call(const std::string& method, const EncodableValue& args = {}) {
        std::optional<MethodReply> reply;
        _channel.invokeMethod(method, args, [&](MethodReply r) {
            _log.push_back("reply:" + method);
            reply = std::move(r);
        });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!reply && std::chrono::steady_clock::now() < deadline) {
            if (_runner.runPending() == 0) std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(reply.has_value()) << method << " was not answered";
        return reply.value_or(MethodReply::notImplemented());
    }

    // A reply that is not a bool counts as a failed start and is also reported as a test failure.
    bool start(const EncodableValue& args) {
        const MethodReply reply = call("start", args);
        const bool* started = reply.value.getIf<bool>();
        EXPECT_NE(started, nullptr);
        return started && *started;
    }

    // Lets the capture threads take what was pushed and the flush messages arrive.
    void settle(const std::vector<std::shared_ptr<FakeEndpoint>>& endpoints) {
        // The wait has to come before the pump: pumping first could find the queue empty because
        // the threads had not yet read the packets.
        for (const auto& e : endpoints) EXPECT_TRUE(e->waitUntilDrained());
        pump();
    }

    // Reads the fake provider's clock, which moves only as tests set it, so packet times do not
    // depend on how fast a test runs.
    std::int64_t now() const { return _provider.nowTicks(); }

    // The old service goes first: it owns the channel names until it is destroyed.
    void replaceService(PcmBuffer::FlushRequest requestFlush, CaptureTimings timings = fastTimings()) {
        _service.reset();
        _service = std::make_unique<AudioCaptureService>(_pair.hostSide(), _provider, std::move(requestFlush), timings);
        // The earlier request to listen went to the old service, so the new one has to receive its
        // own before it can deliver events.
        _listener.listen({}, {[this](const EncodableValue& e) { onEvent(e); }, {}, {}});
        pump();
    }

    // Order matters here: the service's initializer uses the provider and the pair, and the pair
    // uses the runner, so each has to be declared before the members built on it.
    FakeAudioEndpointProvider _provider;
    quillon::engine::ManualTaskRunner _runner;
    quillon::engine::InProcessMessengerPair _pair{_runner};
    // The flush request only posts a task, so the flush itself runs on the thread that pumps the
    // runner. The check for _service covers tasks that run after the service was destroyed, and
    // returning true reports that the request was taken.
    std::unique_ptr<AudioCaptureService> _service = std::make_unique<AudioCaptureService>(
        _pair.hostSide(), _provider, [this] { _runner.post([this] { if (_service) _service->flush(); }); return true; },
        fastTimings());
    quillon::engine::MethodChannel _channel{_pair.appSide(), "quillon/audio"};
    quillon::engine::EventChannelListener _listener{_pair.appSide(), "quillon/audio_pcm"};
    std::vector<std::int16_t> _received;
    std::vector<std::string> _log;
};

TEST_F(AudioChannels, ListDevicesGivesCaptureThenRenderEndpointsAsMaps) {
    // The middle device has neither id nor name and must still appear in its place, not be
    // filtered out.
    _provider.setDevices({{"{mic-1}", "Headset Microphone", AudioDeviceInfo::Kind::input},
                          {"", "", AudioDeviceInfo::Kind::input},
                          {"{spk-1}", "Speakers (Realtek)", AudioDeviceInfo::Kind::output}});
    const MethodReply reply = call("listDevices");
    ASSERT_TRUE(reply.ok());
    auto device = [](const char* id, const char* name, const char* kind) -> EncodableValue {
        return EncodableMap{{EncodableValue("id"), EncodableValue(id)},
                            {EncodableValue("name"), EncodableValue(name)},
                            {EncodableValue("kind"), EncodableValue(kind)}};
    };
    EXPECT_EQ(reply.value, EncodableValue(EncodableList{device("{mic-1}", "Headset Microphone", "input"),
                                                        device("", "", "input"),
                                                        device("{spk-1}", "Speakers (Realtek)", "output")}));
}

TEST_F(AudioChannels, ListDevicesWithoutEndpointsIsAnEmptyList) {
    EXPECT_EQ(call("listDevices").value, EncodableValue(EncodableList{}));
}

TEST_F(AudioChannels, MicrophoneCaptureDeliversConvertedPcmAndLevel) {
    auto mic = _provider.addEndpoint("", false, floatFormat(2, 48000));
    ASSERT_TRUE(start(startArgs("microphone")));
    std::vector<float> frames;
    // These 480 stereo frames are 10 ms at 48 kHz. At 16 kHz mono that is 480 / 3 = 160 samples,
    // and full scale 1.0 becomes 32767, which reads as level 100.
    for (int f = 0; f < 480; ++f) frames.insert(frames.end(), {1.0f, 1.0f});
    mic->push(bytesOf(frames), now());
    settle({mic});

    EXPECT_EQ(_received, std::vector<std::int16_t>(160, 32767));
    EXPECT_EQ(call("level").value, EncodableValue(std::int32_t(100)));
    call("stop");
    EXPECT_EQ(call("level").value, EncodableValue(std::int32_t(0)));
    // Checked without waiting, so the endpoint has to be stopped and closed by the time stop
    // replies.
    EXPECT_TRUE(mic->stopped());
    EXPECT_FALSE(mic->open());
}

// The opened streams are id and loopback pairs, kept in a set because two capture threads may open
// theirs in either order.
struct ArgumentCase {
    std::string name;
    EncodableValue args;
    std::set<std::pair<std::string, bool>> opened;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class StartArguments : public AudioChannels, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(StartArguments, OpenTheStreamsTheyName) {
    _provider.addEndpoint("", false, pcmFormat(1, 16000, 16));
    _provider.addEndpoint("", true, pcmFormat(1, 16000, 16));
    ASSERT_TRUE(start(GetParam().args));
    call("stop");
    std::set<std::pair<std::string, bool>> opened;
    for (const auto& c : _provider.openCalls()) opened.insert({c.id, c.loopback});
    EXPECT_EQ(opened, GetParam().opened);
    // The set would hide a stream that was opened twice, so the number of calls is compared as
    // well.
    EXPECT_EQ(_provider.openCalls().size(), GetParam().opened.size());
}

// Unusable arguments do not make a start fail in these rows: an unknown or missing source falls
// back to the microphone, and an id that is not a string reads as empty. The NonMap row passes the
// bare string "both", which is not looked at as a source because it is not inside a map.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StartArguments,
    ::testing::Values(
        ArgumentCase{"EmptyMapRecordsTheDefaultMicrophone", EncodableMap{}, {{"", false}}},
        ArgumentCase{"NonMapRecordsTheDefaultMicrophone", EncodableValue("both"), {{"", false}}},
        ArgumentCase{"UnknownSourceRecordsTheMicrophone", startArgs("camera", "mic-2", "spk-1"), {{"mic-2", false}}},
        ArgumentCase{"NonStringValuesReadAsEmpty",
                     EncodableMap{{EncodableValue("source"), EncodableValue(std::int32_t(2))},
                                  {EncodableValue("inputId"), EncodableValue(true)}},
                     {{"", false}}},
        ArgumentCase{"SystemRecordsTheLoopbackAlone", startArgs("system", "mic-2", "spk-1"), {{"spk-1", true}}},
        ArgumentCase{"BothRecordsLoopbackAndMicrophone", startArgs("both", "mic-2", "spk-1"),
                     {{"spk-1", true}, {"mic-2", false}}}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

// The loopback as 48 kHz float stereo in 10 ms packets, the microphone as 16 kHz 16-bit in 30 ms
// packets: the application gets one second, not two, and every sample holds both sources.
TEST_F(AudioChannels, BothMixesTheSourcesSampleBySampleInTime) {
    auto loopback = _provider.addEndpoint("", true, floatFormat(2, 48000));
    auto mic = _provider.addEndpoint("", false, pcmFormat(1, 16000, 16));
    const std::int64_t origin = now();
    ASSERT_TRUE(start(startArgs("both")));
    // This is 480 frames of two channels, so 960 floats for 10 ms.
    const std::vector<float> loopbackPacket(480 * 2, 0.25f);           // 8191 after conversion
    const std::vector<std::int16_t> micPacket(480, 1000);
    // Runs 33 rounds of 30 ms, up to 990 ms; the packets after the loop add the last 10 ms to make
    // one full second.
    for (int ms = 0; ms < 990; ms += 30) {
        // The clock moves to the end of the round before the packets go in, so none is stamped
        // later than now. In the first round the clock stands at 30 ms and the loopback packets
        // start at 0, 10 and 20 ms.
        _provider.setNow(origin + (ms + 30) * kTicksPerMs);
        for (int p = 0; p < 3; ++p) loopback->push(bytesOf(loopbackPacket), origin + (ms + 10 * p) * kTicksPerMs);
        mic->push(bytesOf(micPacket), origin + ms * kTicksPerMs);
        // Settling in each round keeps the two sources from drifting further apart than one round
        // of packets.
        settle({loopback, mic});
    }
    _provider.setNow(origin + 1000 * kTicksPerMs);
    loopback->push(bytesOf(loopbackPacket), origin + 990 * kTicksPerMs);
    mic->push(bytesOf(std::vector<std::int16_t>(160, 1000)), origin + 990 * kTicksPerMs);
    settle({loopback, mic});
    call("stop");

    ASSERT_EQ(_received.size(), 16000u);
    // Each sample is 8191 + 1000. One that missed a source would read 8191 or 1000, and sources
    // laid end to end would give 32000 samples.
    EXPECT_EQ(_received, std::vector<std::int16_t>(16000, 9191));
}

// The loopback fails at once, or only once the microphone's first packets are in (its thread is
// slow to open it): either way the microphone's samples all arrive, alone.
class LoopbackFailing : public AudioChannels, public ::testing::WithParamInterface<int> {};

TEST_P(LoopbackFailing, BothRunsOnTheMicrophoneAlone) {
    auto loopback = _provider.addEndpoint("", true, floatFormat(2, 48000));
    loopback->failStart = true;
    // With a delay of 100 ms the loopback is still being opened when the microphone's first packet
    // is pushed, so its failure comes in the middle of a running mix.
    loopback->openDelay = std::chrono::milliseconds(GetParam());
    auto mic = _provider.addEndpoint("", false, pcmFormat(1, 16000, 16));
    // One running stream is enough for a start to succeed.
    ASSERT_TRUE(start(startArgs("both")));
    // The clock moves on as the microphone records (each packet is read once it is over).
    _provider.advanceMs(20);
    // At 16 kHz these 320 samples last 20 ms, the same step the clock has just taken.
    mic->push(bytesOf(ramp(0, 320)));
    settle({mic});
    _provider.advanceMs(20);
    mic->push(bytesOf(ramp(320, 320)));
    settle({mic});
    call("stop");
    // The exact ramp shows that nothing was held back for the missing source, and that no sample
    // was scaled or repeated.
    EXPECT_EQ(_received, ramp(0, 640));
    EXPECT_FALSE(loopback->open());
}

INSTANTIATE_TEST_SUITE_P(When, LoopbackFailing, ::testing::Values(0, 100),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("AtOnce") : std::string("AfterTheFirstPackets");
                         });

// The two flags fail a stream at different points: while its endpoint is being opened, or once its
// format turns out to be unreadable.
struct FailedStartCase {
    std::string name;
    const char* source;
    bool failOpen;
    bool unsupportedFormat;
};

void PrintTo(const FailedStartCase& c, std::ostream* os) { *os << c.name; }

class FailedStart : public AudioChannels, public ::testing::WithParamInterface<FailedStartCase> {};

TEST_P(FailedStart, RepliesFalseAndLeavesNothingRunning) {
    WaveFormat format = pcmFormat(1, 16000, 16);
    if (GetParam().unsupportedFormat) {
        // With the extensible tag the real format is named by the sub-format, so both have to be
        // set for the conversion to refuse it.
        format.formatTag = kWaveFormatExtensible;
        format.subFormatTag = 0x0092;  // a compressed sub-format the conversion cannot read
    }
    // The endpoint is registered under the kind the source will ask for; otherwise the failure set
    // up here would never be met.
    const bool loopback = std::string(GetParam().source) == "system";
    auto endpoint = _provider.addEndpoint("", loopback, format);
    endpoint->failOpen = GetParam().failOpen;
    // Audio is already waiting in the endpoint, so the empty result below means that a failed
    // start passes none of it on.
    endpoint->push(bytesOf(ramp(0, 160)));

    // Real time, not the provider's clock: the limit below is half of the one second that 500
    // checks of 2 ms would take.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(start(startArgs(GetParam().source)));
    // Every stream failed, so the reply does not wait out the whole start check.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
    EXPECT_FALSE(endpoint->open());
    EXPECT_FALSE(endpoint->started());
    pump();
    EXPECT_TRUE(_received.empty());
    EXPECT_EQ(call("level").value, EncodableValue(std::int32_t(0)));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedStart,
    ::testing::Values(FailedStartCase{"SystemWithoutLoopback", "system", true, false},
                      FailedStartCase{"MicrophoneThatCannotOpen", "microphone", true, false},
                      FailedStartCase{"MixFormatTheConversionCannotRead", "microphone", false, true}),
    [](const ::testing::TestParamInfo<FailedStartCase>& info) { return info.param.name; });

TEST_F(AudioChannels, StartGivesUpWhenNoStreamRunsWithinTheStartCheck) {
    // Five checks of 2 ms give the start about 10 ms, while the endpoint below needs 100 ms to
    // open.
    replaceService([] { return true; }, [] { CaptureTimings t = fastTimings(); t.startChecks = 5; return t; }());
    auto mic = _provider.addEndpoint("", false, pcmFormat(1, 16000, 16));
    mic->openDelay = 100ms;  // opens, but far too late
    EXPECT_FALSE(start(startArgs("microphone")));
    EXPECT_FALSE(mic->open());  // the late thread was ended and joined before the reply
}

TEST_F(AudioChannels, StopDeliversWhatRemainsBeforeItReplies) {
    // No flush message gets through, so everything captured is still buffered at the stop.
    replaceService([] { return false; });
    auto mic = _provider.addEndpoint("", false, pcmFormat(1, 16000, 16));
    ASSERT_TRUE(start(startArgs("microphone")));
    mic->push(bytesOf(ramp(0, 320)));
    mic->push(bytesOf(ramp(320, 320)));
    ASSERT_TRUE(mic->waitUntilDrained());
    pump();
    EXPECT_TRUE(_received.empty());
    // Drops the reply to start, so the log below holds only what stop causes.
    _log.clear();

    call("stop");
    // The event comes before the reply, so the application has everything once stop is answered.
    // Both packets arrive merged into a single event.
    EXPECT_EQ(_log, (std::vector<std::string>{"event", "reply:stop"}));
    EXPECT_EQ(_received, ramp(0, 640));
}

// Stopping with nothing running is a success with a null value, so the application may call it
// without tracking the state.
TEST_F(AudioChannels, StopWithoutCaptureRepliesNullAndDeliversNothing) {
    const MethodReply reply = call("stop");
    EXPECT_TRUE(reply.ok());
    EXPECT_TRUE(reply.value.isNull());
    pump();
    EXPECT_TRUE(_received.empty());
}

TEST_F(AudioChannels, StartWhileCapturingEndsTheOldCaptureAndDeliversItsRestFirst) {
    replaceService([] { return false; });
    auto mic = _provider.addEndpoint("", false, pcmFormat(1, 16000, 16));
    auto loopback = _provider.addEndpoint("", true, pcmFormat(1, 16000, 16));
    ASSERT_TRUE(start(startArgs("microphone")));
    mic->push(bytesOf(ramp(0, 160)));
    ASSERT_TRUE(mic->waitUntilDrained());
    _log.clear();

    ASSERT_TRUE(start(startArgs("system")));
    // The old capture's samples arrive before the reply to the new start, which lets the
    // application tell the two recordings apart.
    EXPECT_EQ(_log, (std::vector<std::string>{"event", "reply:start"}));
    EXPECT_EQ(_received, ramp(0, 160));
    EXPECT_FALSE(mic->open());
    EXPECT_TRUE(loopback->open());
}

TEST_F(AudioChannels, PauseDropsWhatTheEndpointRecordedMeanwhile) {
    auto mic = _provider.addEndpoint("", false, pcmFormat(1, 16000, 16));
    ASSERT_TRUE(start(startArgs("microphone")));
    mic->push(bytesOf(ramp(0, 160)), now());
    settle({mic});
    const MethodReply level = call("level");

    call("pause");
    _provider.advanceMs(10);
    mic->push(bytesOf(ramp(1000, 160)), now());  // read and thrown away while paused
    settle({mic});
    EXPECT_EQ(call("level").value, level.value);  // the level keeps its value while paused

    // What the endpoint still holds when the capture resumes was recorded during the pause too.
    mic->holdPackets(true);
    _provider.advanceMs(10);
    // Stamped 20 ms after the first packet and held back, so it is not read until the capture has
    // resumed at 30 ms.
    mic->push(bytesOf(ramp(2000, 160)), now());
    _provider.advanceMs(10);
    call("resume");
    _provider.advanceMs(10);
    mic->push(bytesOf(ramp(3000, 160)), now());
    // Both held packets are now read after the resume, and only their times tell them apart: the
    // one from 20 ms is dropped, the one from 40 ms is kept.
    mic->holdPackets(false);
    settle({mic});
    call("stop");

    EXPECT_EQ(_received, joined({ramp(0, 160), ramp(3000, 160)}));
}

// Same expectation as above, but the packets carry no time, so the service has to decide by when
// it reads them.
TEST_F(AudioChannels, PauseDropsUntimedPacketsToo) {
    auto mic = _provider.addEndpoint("", false, pcmFormat(1, 16000, 16));
    ASSERT_TRUE(start(startArgs("microphone")));
    mic->push(bytesOf(ramp(0, 160)));
    settle({mic});
    call("pause");
    mic->push(bytesOf(ramp(2000, 160)));
    settle({mic});
    call("resume");
    // Without packet times, the first read after the resume is taken as the pause's.
    ASSERT_TRUE(mic->waitUntilDrained());
    // This packet must not be there for that first read, or it would be dropped together with the
    // pause's audio.
    mic->push(bytesOf(ramp(3000, 160)));
    settle({mic});
    call("stop");

    EXPECT_EQ(_received, joined({ramp(0, 160), ramp(3000, 160)}));
}

TEST_F(AudioChannels, PcmCapturedWhileNobodyListensIsDropped) {
    auto mic = _provider.addEndpoint("", false, pcmFormat(1, 16000, 16));
    _listener.cancel();
    // Delivers the cancellation before the capture starts, so the service has no listener from its
    // first packet on.
    pump();
    ASSERT_TRUE(start(startArgs("microphone")));
    mic->push(bytesOf(ramp(0, 160)));
    settle({mic});

    _listener.listen({}, {[this](const EncodableValue& e) { onEvent(e); }, {}, {}});
    // The new request to listen has to arrive before the next packet is read, or that packet would
    // be dropped as well.
    pump();
    mic->push(bytesOf(ramp(500, 160)));
    settle({mic});
    call("stop");
    // The first packet is gone for good: it is not kept for whoever listens next.
    EXPECT_EQ(_received, ramp(500, 160));
}

TEST_F(AudioChannels, SilentPacketsGiveNoPcmAndKeepTheLevel) {
    auto mic = _provider.addEndpoint("", false, pcmFormat(1, 16000, 16));
    ASSERT_TRUE(start(startArgs("microphone")));
    mic->push(bytesOf(std::vector<std::int16_t>(160, 11703)));
    settle({mic});
    // The samples are full scale on purpose. If they were used despite the silent flag, the level
    // would rise to 100 and 160 more samples would arrive.
    mic->push(bytesOf(std::vector<std::int16_t>(160, 32767)), std::nullopt, /*silent=*/true);
    settle({mic});
    EXPECT_EQ(call("level").value, EncodableValue(std::int32_t(50)));
    EXPECT_EQ(_received.size(), 160u);
}

TEST_F(AudioChannels, UnknownMethodIsNotImplemented) {
    // A timeout in call gives the same kind, but it also records a failure, so it cannot pass for
    // this answer.
    EXPECT_EQ(call("record").kind, MethodReply::Kind::notImplemented);
}

}  // namespace
}  // namespace quillon::host
