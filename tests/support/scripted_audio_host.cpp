/*
 * Answers audio method calls from a table of scripted functions keyed by method name, and passes
 * PCM events to the current listener's sink. The constructor fills the table with defaults, then
 * attaches the handlers; reply, fail and neverAnswer all store their function through answer, so
 * the latest script for a method wins.
 */
#include "tests/support/scripted_audio_host.h"

#include <utility>

namespace quillon::test {

using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodResult;

ScriptedAudioHost::ScriptedAudioHost(engine::BinaryMessenger& hostSide)
    : _methods(hostSide, "quillon/audio"), _pcm(hostSide, "quillon/audio_pcm") {
    reply("listDevices", engine::EncodableList{});
    reply("start", true);
    for (const char* method : {"stop", "pause", "resume"}) reply(method, {});
    reply("level", std::int32_t{0});

    // Both handlers capture `this`; the channels are declared after the state they use and so are
    // destroyed before it.
    _methods.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        // Recorded before the lookup, so calls() and methods() also list methods that have no
        // script.
        _calls.push_back(call);
        const auto it = _answers.find(call.method);
        if (it == _answers.end()) return;  // dropped unanswered: "not implemented"
        const Answer answer = it->second;  // a copy: the answer may script another
        answer(call, std::move(result));
    });
    _pcm.setStreamHandler(
        {.onListen = [this](const EncodableValue&, std::unique_ptr<engine::EventSink> sink)
             -> std::optional<engine::StreamHandlerError> {
             ++_listens;
             _sink = std::move(sink);
             return std::nullopt;
         },
         .onCancel = [this](const EncodableValue&) -> std::optional<engine::StreamHandlerError> {
             ++_cancels;
             // From here sendPcm and sendPcmError return false until the next listen stores a new
             // sink.
             _sink.reset();
             return std::nullopt;
         }});
}

void ScriptedAudioHost::reply(const std::string& method, EncodableValue value) {
    answer(method, [value](const MethodCall&, std::unique_ptr<MethodResult> result) { result->success(value); });
}

void ScriptedAudioHost::fail(const std::string& method, const std::string& code, const std::string& message) {
    answer(method, [code, message](const MethodCall&, std::unique_ptr<MethodResult> result) {
        result->error(code, message);
    });
}

void ScriptedAudioHost::neverAnswer(const std::string& method) {
    // Keeping the result alive is what leaves the call pending: a dropped one would be answered as
    // not implemented.
    answer(method, [this](const MethodCall&, std::unique_ptr<MethodResult> result) { _held.push_back(std::move(result)); });
}

void ScriptedAudioHost::answer(const std::string& method, Answer answer) { _answers[method] = std::move(answer); }

bool ScriptedAudioHost::sendPcm(const EncodableValue& event) {
    if (!_sink) return false;
    _sink->success(event);
    return true;
}

bool ScriptedAudioHost::sendPcmError(const std::string& code, const std::string& message) {
    if (!_sink) return false;
    _sink->error(code, message);
    return true;
}

std::vector<std::string> ScriptedAudioHost::methods() const {
    std::vector<std::string> names;
    for (const auto& call : _calls) names.push_back(call.method);
    return names;
}

}  // namespace quillon::test
