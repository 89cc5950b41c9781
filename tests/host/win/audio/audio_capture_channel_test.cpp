// AudioCaptureChannel against the system's audio services, driven over the channels the way the
// application drives it, with PCM delivered through the window's flush message.
//
// Needs the PulseAudio server of tools/scripts/pulse-test-env.sh: a null sink playing a 440 Hz
// tone as the default output, and its monitor as the default capture device. Wine has no loopback capture, so
// the system-audio path runs here against fake endpoints.
#include "engine/core/channels.h"
#include "engine/core/messenger.h"
#include "fake_audio_endpoint_provider.h"
#include "host/logic/audio/capture_session.h"
#include "host/win/audio/audio_capture_channel.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillon::host {
namespace {

using namespace std::chrono_literals;
using quillon::engine::EncodableList;
using quillon::engine::EncodableMap;
using quillon::engine::EncodableValue;
using quillon::engine::MethodReply;
using Clock = std::chrono::steady_clock;

// The device names are compared whole with the "name" entry of listDevices, so devices with other
// names fail the tests that look them up, and the hint is printed with the failure.
constexpr const char* kMonitorName = "Monitor of Null Output";
constexpr const char* kNullSinkName = "Null Output";
constexpr const char* kPulseHint = "source tools/scripts/pulse-test-env.sh before running the Wine tests";

// All three keys are in every map, the ids too when the test chooses no device.
EncodableValue startArgs(const char* source, const std::string& inputId = "", const std::string& outputId = "") {
    return EncodableMap{{EncodableValue("source"), EncodableValue(source)},
                        {EncodableValue("inputId"), EncodableValue(inputId)},
                        {EncodableValue("outputId"), EncodableValue(outputId)}};
}

// A missing key and a value that is not a string both give "<missing>", so a lookup by name simply
// finds no match, and ListDevicesNamesCaptureThenOutputEndpoints can tell an absent id from an
// empty one.
std::string textAt(const EncodableValue& map, const char* key) {
    const auto* value = quillon::engine::findKey(map, key);
    const auto* text = value ? value->getIf<std::string>() : nullptr;
    return text ? *text : std::string("<missing>");
}

// Sign changes per second of the signal: about twice its frequency for a clean tone.
double crossingsPerSecond(const std::vector<std::int16_t>& samples) {
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // Zero counts as positive, so a passage through it is one change: -5, 0, 5 adds one, not
        // two.
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    }
    // Scales the count to one second at 16 kHz. 4800 samples are 0.3 s, in which a 440 Hz tone
    // changes sign about 264 times: 264 * 16000 / 4800 = 880. An empty recording gives 0 instead
    // of a division by zero.
    return samples.empty() ? 0.0 : crossings * 16000.0 / double(samples.size());
}

// Plays both the application and the host window on one thread. Calls go out from the
// application's side of _pair; PCM comes back as a window message that windowProc hands to the
// channel, whose events the listener appends to _received. Neither window messages nor replies
// move unless one of the pump methods or call() runs. SetUp makes the window and the listener, but
// no channel: each test must pick useSystemEndpoints or useFakeEndpoints before its first call.
class AudioCaptureChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // as the host's platform thread is
        WNDCLASSW wc{};
        wc.lpfnWndProc = &AudioCaptureChannelTest::windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QuillonAudioTestWindow";
        // The class is never unregistered, so for a later test in the same process this call fails
        // and the window is made from the first registration. That works because windowProc is
        // static and finds its test through the window's user data.
        RegisterClassW(&wc);
        // A message-only window is never shown, yet it receives posted messages like any other.
        _window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(_window, nullptr);
        // Set only after creation, so messages sent during CreateWindowExW find no test and take
        // the default path.
        SetWindowLongPtrW(_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        listen();
    }

    void TearDown() override {
        // The channel goes first because it was given the window's handle. Messages it left in the
        // queue are then dispatched with _channel null, and windowProc passes them to
        // DefWindowProcW.
        _channel.reset();
        pumpFor(0ms);
        // The window is null when the assertion in SetUp failed, since TearDown runs even then.
        if (_window) DestroyWindow(_window);
        CoUninitialize();
    }

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<AudioCaptureChannelTest*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Counted before the channel is asked, so the count shows that the message came through
        // the window, whatever the channel does with it.
        if (self && message == kPcmFlushMessage) ++self->_flushMessages;
        if (self && self->_channel && self->_channel->HandleFlushMessage(message)) return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void useSystemEndpoints() { _channel = std::make_unique<AudioCaptureChannel>(_window, _pair.hostSide()); }

    void useFakeEndpoints(std::unique_ptr<testing::FakeAudioEndpointProvider> provider) {
        CaptureTimings timings;
        // Only the polling interval is shortened; the other timings keep their defaults.
        timings.pollInterval = 1ms;
        _channel = std::make_unique<AudioCaptureChannel>(_window, _pair.hostSide(), std::move(provider), timings);
    }

    void listen() {
        _listener.listen({}, {[this](const EncodableValue& event) {
                                  const auto* bytes = event.getIf<quillon::engine::ByteList>();
                                  // A failed assertion leaves this handler, not the test: the
                                  // failure is recorded, and the bad event reaches neither _log
                                  // nor _received.
                                  ASSERT_NE(bytes, nullptr);
                                  ASSERT_GT(bytes->size(), 0u);
                                  // Samples are 16 bits wide, so an odd size would mean one cut in
                                  // half.
                                  ASSERT_EQ(bytes->size() % 2, 0u);
                                  _log.push_back("event");
                                  const auto samples = testing::samplesOf(*bytes);
                                  _received.insert(_received.end(), samples.begin(), samples.end());
                              },
                              {}, {}});
    }

    void pumpOnce() {
        _runner.runPending();
        MSG msg;
        // A null window takes messages for every window of this thread, including those COM uses
        // to serve a single-threaded apartment.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Runs what handling the window messages has queued, so it arrives in the same pass and
        // not one later.
        _runner.runPending();
    }

    void pumpFor(std::chrono::milliseconds duration) {
        const auto until = Clock::now() + duration;
        // The body runs before the time is checked, so pumpFor(0ms) still makes one full pass.
        do {
            pumpOnce();
            Sleep(1);
        } while (Clock::now() < until);
    }

    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3000ms) {
        const auto until = Clock::now() + limit;
        // The condition is tested before the deadline: one that already holds returns without
        // pumping, and one met by the last pass still counts after the limit.
        while (!done()) {
            if (Clock::now() > until) return false;
            pumpOnce();
            Sleep(1);
        }
        return true;
    }

    MethodReply call(const std::string& method, const EncodableValue& args = {}) {
        std::optional<MethodReply> reply;
        _methods.invokeMethod(method, args, [&](MethodReply r) {
            _log.push_back("reply:" + method);
            reply = std::move(r);
        });
        // The runner first: a reply must not wait for window messages, and an event sent before
        // it must arrive first.
        const auto until = Clock::now() + 5s;
        while (!reply && Clock::now() < until) {
            _runner.runPending();
            if (!reply) pumpOnce();
        }
        // A timeout fails the test but does not stop it; the caller goes on with a notImplemented
        // reply.
        EXPECT_TRUE(reply.has_value()) << method;
        return reply.value_or(MethodReply::notImplemented());
    }

    // Keeps three outcomes apart: true, false, and nothing when the reply carries no bool. A test
    // that expects false therefore does not accept an error in its place.
    std::optional<bool> start(const EncodableValue& args) {
        const MethodReply reply = call("start", args);
        if (const bool* started = reply.value.getIf<bool>()) return *started;
        return std::nullopt;
    }

    // Gives -1 when the reply holds no integer, so a failed call cannot pass for the level 0 of a
    // stopped capture.
    int level() {
        const MethodReply reply = call("level");
        const auto* value = reply.value.getIf<std::int32_t>();
        return value ? *value : -1;
    }

    // The id of the capture or render endpoint with this friendly name.
    std::optional<std::string> deviceId(const char* name, const char* kind) {
        const MethodReply reply = call("listDevices");
        const auto* list = reply.value.getIf<EncodableList>();
        if (!list) return std::nullopt;
        for (const auto& device : *list) {
            // The kind is compared as well as the name, so an output is not taken for an input
            // that shares its name. The first match wins.
            if (textAt(device, "name") == name && textAt(device, "kind") == kind) return textAt(device, "id");
        }
        return std::nullopt;
    }

    HWND _window = nullptr;
    // The order of these members matters: the pair is built on the runner, and the two channels on
    // the pair, so each must be declared after what it uses and is destroyed before it.
    quillon::engine::ManualTaskRunner _runner;
    quillon::engine::InProcessMessengerPair _pair{_runner};
    quillon::engine::MethodChannel _methods{_pair.appSide(), "quillon/audio"};
    quillon::engine::EventChannelListener _listener{_pair.appSide(), "quillon/audio_pcm"};
    std::unique_ptr<AudioCaptureChannel> _channel;
    // Grows for the whole test and is not cleared, so tests compare sizes before and after a step.
    std::vector<std::int16_t> _received;
    // Events and replies in the order they arrived, which is how a test proves that one came
    // before the other.
    std::vector<std::string> _log;
    int _flushMessages = 0;
};

TEST_F(AudioCaptureChannelTest, ListDevicesNamesCaptureThenOutputEndpoints) {
    useSystemEndpoints();
    pumpFor(0ms);
    const MethodReply reply = call("listDevices");
    const auto* list = reply.value.getIf<EncodableList>();
    ASSERT_NE(list, nullptr);

    std::vector<std::string> kinds;
    bool monitor = false;
    bool nullSink = false;
    for (const auto& device : *list) {
        const std::string kind = textAt(device, "kind");
        EXPECT_TRUE(kind == "input" || kind == "output") << kind;
        EXPECT_NE(textAt(device, "id"), "") << textAt(device, "name");
        EXPECT_NE(textAt(device, "id"), "<missing>");
        kinds.push_back(kind);
        monitor = monitor || (textAt(device, "name") == kMonitorName && kind == "input");
        nullSink = nullSink || (textAt(device, "name") == kNullSinkName && kind == "output");
    }
    // The PulseAudio devices by their own names show that Wine reached them through winepulse.
    EXPECT_TRUE(monitor) << kPulseHint;
    EXPECT_TRUE(nullSink) << kPulseHint;
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));  // "input" < "output": inputs first
}

TEST_F(AudioCaptureChannelTest, MicrophoneCaptureDeliversTheToneWithALevel) {
    useSystemEndpoints();
    ASSERT_EQ(start(startArgs("microphone")), true) << kPulseHint;
    // 4800 samples are 0.3 s at 16 kHz, enough for one miscounted crossing to shift the rate by
    // only about 3 per second.
    ASSERT_TRUE(pumpUntil([&] { return _received.size() >= 4800; })) << "PCM events: " << _log.size();
    EXPECT_GT(level(), 0);
    EXPECT_GT(_flushMessages, 0);  // delivered through the window's flush message
    call("stop");
    EXPECT_EQ(level(), 0);

    // 16 kHz mono of a 440 Hz tone: about 880 sign changes a second.
    EXPECT_NEAR(crossingsPerSecond(_received), 880.0, 60.0);
}

TEST_F(AudioCaptureChannelTest, MicrophoneChosenByIdCaptures) {
    useSystemEndpoints();
    const auto id = deviceId(kMonitorName, "input");
    ASSERT_TRUE(id.has_value()) << kPulseHint;
    ASSERT_EQ(start(startArgs("microphone", *id)), true);
    EXPECT_TRUE(pumpUntil([&] { return _received.size() >= 1600; }));
    call("stop");
}

TEST_F(AudioCaptureChannelTest, StopDeliversWhatRemainsBeforeItReplies) {
    useSystemEndpoints();
    ASSERT_EQ(start(startArgs("microphone")), true) << kPulseHint;
    ASSERT_TRUE(pumpUntil([&] { return !_received.empty(); }));
    // Capture on while no flush message is handled: what piles up must come with the stop.
    Sleep(100);
    _log.clear();
    const std::size_t before = _received.size();
    call("stop");
    // The whole log is compared: the remainder must come as a single event, and before the reply.
    ASSERT_EQ(_log, (std::vector<std::string>{"event", "reply:stop"}));
    EXPECT_GT(_received.size(), before);
    // Handles any flush message still queued from the sleep, which must no longer send anything.
    pumpFor(50ms);
    EXPECT_EQ(_log.size(), 2u);  // nothing after the stop
}

TEST_F(AudioCaptureChannelTest, SystemAudioAnswersFalseQuicklyWithoutLoopback) {
    useSystemEndpoints();
    const auto before = Clock::now();
    EXPECT_EQ(start(startArgs("system")), false);
    EXPECT_LT(Clock::now() - before, 1500ms);
    pumpFor(50ms);
    EXPECT_TRUE(_received.empty());
    EXPECT_EQ(level(), 0);
}

TEST_F(AudioCaptureChannelTest, BothRunsOnTheMicrophoneAloneWithoutLoopback) {
    useSystemEndpoints();
    // One working source is enough for "both", whereas "system" alone answers false here.
    ASSERT_EQ(start(startArgs("both")), true) << kPulseHint;
    ASSERT_TRUE(pumpUntil([&] { return _received.size() >= 4800; }));
    EXPECT_GT(level(), 0);
    call("stop");
    // The microphone's tone, neither doubled nor interleaved with anything else.
    EXPECT_NEAR(crossingsPerSecond(_received), 880.0, 60.0);
}

TEST_F(AudioCaptureChannelTest, PausedCaptureSendsNothingUntilResumed) {
    useSystemEndpoints();
    ASSERT_EQ(start(startArgs("microphone")), true) << kPulseHint;
    ASSERT_TRUE(pumpUntil([&] { return !_received.empty(); }));
    call("pause");
    pumpFor(30ms);  // what was on its way before the pause
    const std::size_t paused = _received.size();
    pumpFor(200ms);
    // At 16 kHz, 200 ms of running capture would have added about 3200 samples.
    EXPECT_EQ(_received.size(), paused);
    EXPECT_GT(level(), 0);  // kept from the last packet
    call("resume");
    EXPECT_TRUE(pumpUntil([&] { return _received.size() > paused; }));
    call("stop");
}

TEST_F(AudioCaptureChannelTest, OtherMessagesAreNotTheFlush) {
    useSystemEndpoints();
    EXPECT_FALSE(_channel->HandleFlushMessage(WM_APP + 40));
    // The flush message is claimed even with no capture running; false would send it on to
    // DefWindowProcW.
    EXPECT_TRUE(_channel->HandleFlushMessage(kPcmFlushMessage));
    EXPECT_EQ(call("record").kind, MethodReply::Kind::notImplemented);
}

// The system-audio path, which Wine cannot capture for real: a fake loopback endpoint behind the
// same component, threads, conversion and window-message delivery.
TEST_F(AudioCaptureChannelTest, SystemAudioFromAFakeLoopbackArrivesThroughTheFlushMessage) {
    auto provider = std::make_unique<testing::FakeAudioEndpointProvider>();
    auto loopback = provider->addEndpoint("", true, testing::floatFormat(2, 48000));
    // The provider moves into the channel on the next line, so this plain pointer is valid only
    // while _channel lives.
    auto* clock = provider.get();
    useFakeEndpoints(std::move(provider));
    ASSERT_EQ(start(startArgs("system")), true);
    for (int p = 0; p < 10; ++p) {
        // 960 floats are 480 stereo frames, 10 ms at 48 kHz. Ten packets make 100 ms, which is
        // 1600 mono samples at 16 kHz.
        loopback->push(testing::bytesOf(std::vector<float>(960, -0.5f)), clock->nowTicks());
    }
    ASSERT_TRUE(pumpUntil([&] { return _received.size() >= 1600; }));
    call("stop");
    // -0.5 * 32767 is -16383.5, cut towards zero to -16383. The exact length also shows that the
    // stop added nothing.
    EXPECT_EQ(_received, std::vector<std::int16_t>(1600, -16383));
    EXPECT_GT(_flushMessages, 0);
    EXPECT_EQ(level(), 0);
}

TEST_F(AudioCaptureChannelTest, BothMixesAFakeLoopbackWithAFakeMicrophone) {
    auto provider = std::make_unique<testing::FakeAudioEndpointProvider>();
    auto loopback = provider->addEndpoint("", true, testing::floatFormat(2, 48000));
    auto mic = provider->addEndpoint("", false, testing::pcmFormat(1, 44100, 16));
    auto* clock = provider.get();
    useFakeEndpoints(std::move(provider));
    // Taken once, before the start, so both sources are stamped from the same zero point.
    const std::int64_t origin = clock->nowTicks();
    ASSERT_EQ(start(startArgs("both")), true);
    // 200 ms: the loopback in 10 ms packets, the microphone in 20 ms packets of 882 frames.
    for (int ms = 0; ms < 200; ms += 20) {
        // The clock stands at the end of the stretch being pushed: for ms = 40 it reads 60 ms
        // after the origin, while the packets are stamped 40 and 50 ms for the loopback and 40 ms
        // for the microphone.
        clock->setNow(origin + (ms + 20) * testing::kTicksPerMs);
        loopback->push(testing::bytesOf(std::vector<float>(960, 0.25f)), origin + ms * testing::kTicksPerMs);
        loopback->push(testing::bytesOf(std::vector<float>(960, 0.25f)), origin + (ms + 10) * testing::kTicksPerMs);
        mic->push(testing::bytesOf(std::vector<std::int16_t>(882, 1000)), origin + ms * testing::kTicksPerMs);
        // Both sources must have been read before the next round moves the clock on.
        ASSERT_TRUE(loopback->waitUntilDrained(1));
        ASSERT_TRUE(mic->waitUntilDrained(1));
        pumpOnce();
    }
    call("stop");
    // One stream of 200 ms (the last 44.1 kHz sample waits for a neighbour that never comes).
    ASSERT_GE(_received.size(), 3199u);
    ASSERT_LE(_received.size(), 3200u);
    // The mix is a plain sum: 0.25 * 32767 cut to 8191, plus the microphone's 1000, gives 9191.
    // The last sample received is left out of the comparison.
    for (std::size_t i = 0; i + 1 < _received.size(); ++i) ASSERT_EQ(_received[i], 8191 + 1000) << i;
}

}  // namespace
}  // namespace quillon::host
