// The fixture of the note-taker screen tests: the saved-meeting fixture (the stand-in over
// loopback, the application's recorder) with the audio capture client on a real messenger pair
// whose host side is scripted, PCM pushed on request, and the local audio copy kept inside the
// test's folder. UI thread only.
#pragma once

#include "app/core/kit/provider_container.h"
#include "app/features/meeting_notetaker/channel_audio_capture.h"
#include "engine/core/messenger.h"
#include "engine/view/qt_task_runner.h"
#include "tests/app/features/meeting_notetaker/meeting_backend_fixture.h"
#include "tests/support/scripted_audio_host.h"

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace quillon::test {

// Ten chunks a second of audio, as the host's capture threads deliver them.
inline constexpr int kChunkBytes = 3200;
inline constexpr int kSecondBytes = 32000;

inline engine::EncodableMap wireMap(std::initializer_list<std::pair<const char*, engine::EncodableValue>> items) {
    engine::EncodableMap map;
    for (const auto& [key, value] : items) map.emplace(engine::EncodableValue(key), value);
    return map;
}

inline engine::EncodableValue wireDevice(const char* id, const char* name, const char* kind) {
    return engine::EncodableValue(wireMap({{"id", id}, {"name", name}, {"kind", kind}}));
}

class MeetingScreenTest : public MeetingBackendTest {
protected:
    void SetUp() override {
        hadProfile = qEnvironmentVariableIsSet("USERPROFILE");
        previousProfile = qgetenv("USERPROFILE");
        MeetingBackendTest::SetUp();
        if (HasFatalFailure()) return;
        qputenv("USERPROFILE", QDir::toNativeSeparators(folder.path()).toLocal8Bit());
    }

    void TearDown() override {
        pacer.stop();
        container.reset();
        capture.reset();
        // Waits ended by the disposal resume in later turns.
        processEventsFor(std::chrono::milliseconds(150));
        MeetingBackendTest::TearDown();
        if (hadProfile) {
            qputenv("USERPROFILE", previousProfile);
        } else {
            qunsetenv("USERPROFILE");
        }
    }

    // The capture client on the scripted host, or on a messenger nobody answers.
    void useCapture(bool hostAnswers = true) {
        capture = std::make_shared<ChannelAudioCapture>(hostAnswers ? pair.appSide() : silentPair.appSide());
        container->overrideWithValue<AudioCapture>(audioCaptureProvider, capture);
    }

    // Sends `bytes` of PCM one chunk every few milliseconds and waits until all went.
    void pace(int bytes) {
        const qsizetype target = pushed + bytes;
        pacer.callOnTimeout([this, target] {
            if (pushed >= target) return;
            const int size = static_cast<int>(std::min<qsizetype>(kChunkBytes, target - pushed));
            QByteArray chunk(size, '\x11');
            pushed += size;
            host.sendPcm(engine::EncodableValue(engine::ByteList(chunk.begin(), chunk.end())));
        });
        pacer.start(2);
        ASSERT_TRUE(waitUntil([&] { return pushed >= target; }));
        pacer.stop();
        QObject::disconnect(&pacer, nullptr, nullptr, nullptr);
    }

    int hostCalls(const std::string& method) const {
        const auto methods = host.methods();
        return static_cast<int>(std::count(methods.begin(), methods.end(), method));
    }
    // The arguments of the last host call of `method`.
    engine::EncodableValue lastArguments(const std::string& method) const {
        for (auto it = host.calls().rbegin(); it != host.calls().rend(); ++it) {
            if (it->method == method) return it->arguments;
        }
        return {};
    }
    int count(const QString& prefix, std::size_t from = 0) const {
        int n = 0;
        for (const QString& line : logged(from)) n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

    QObject context;
    engine::QtTaskRunner runner{&context};
    engine::InProcessMessengerPair pair{runner};
    engine::InProcessMessengerPair silentPair{runner};
    ScriptedAudioHost host{pair.hostSide()};
    std::shared_ptr<ChannelAudioCapture> capture;
    qsizetype pushed = 0;
    QTimer pacer;
    bool hadProfile = false;
    QByteArray previousProfile;
};

}  // namespace quillon::test
