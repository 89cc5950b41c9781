// ScriptedAudioHost: the host program's side of the audio channels, "quillon/audio" and
// "quillon/audio_pcm", scripted by a test: what each method answers (a value, an error, or
// nothing at all), and PCM events sent to the listener when the test says so. It records
// every call, listen and cancel.
//
// Unscripted methods answer as a host with no devices whose capture always starts: listDevices
// an empty list, start true, stop, pause and resume null, level 0; any other method is not
// implemented, as on the real host. Lives on the host side of an in-process messenger pair;
// UI thread.
#pragma once

#include "engine/core/channels.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillon::test {

class ScriptedAudioHost {
public:
    using Answer = std::function<void(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result)>;

    explicit ScriptedAudioHost(engine::BinaryMessenger& hostSide);
    ScriptedAudioHost(const ScriptedAudioHost&) = delete;
    ScriptedAudioHost& operator=(const ScriptedAudioHost&) = delete;

    void reply(const std::string& method, engine::EncodableValue value);
    void fail(const std::string& method, const std::string& code, const std::string& message);
    // Holds the call unanswered for the life of this host.
    void neverAnswer(const std::string& method);
    void answer(const std::string& method, Answer answer);

    // To the present listener; false when nobody listens.
    bool sendPcm(const engine::EncodableValue& event);
    bool sendPcmError(const std::string& code, const std::string& message);

    const std::vector<engine::MethodCall>& calls() const { return _calls; }
    std::vector<std::string> methods() const;
    int listens() const { return _listens; }
    int cancels() const { return _cancels; }
    bool listening() const { return static_cast<bool>(_sink); }

private:
    std::map<std::string, Answer> _answers;
    std::vector<engine::MethodCall> _calls;
    std::vector<std::unique_ptr<engine::MethodResult>> _held;
    std::unique_ptr<engine::EventSink> _sink;
    int _listens = 0;
    int _cancels = 0;
    engine::MethodChannel _methods;
    engine::EventChannel _pcm;
};

}  // namespace quillon::test
