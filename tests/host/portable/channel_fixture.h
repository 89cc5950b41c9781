// A host component's channels against the application's end of a real messenger pair: calls go
// through the codec and the Qt event loop as they do in the program.
#pragma once

#include "engine/core/channels.h"
#include "engine/core/messenger.h"
#include "engine/view/qt_task_runner.h"
#include "tests/support/qt_test_support.h"

#include <QObject>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon::host::test {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodReply;

inline EncodableValue map(std::initializer_list<std::pair<const char*, EncodableValue>> items) {
    EncodableMap m;
    for (const auto& [key, value] : items) m.insert_or_assign(EncodableValue(key), value);
    return m;
}

class ChannelFixture : public testing::Test {
protected:
    engine::BinaryMessenger& hostSide() { return _pair.hostSide(); }
    engine::BinaryMessenger& appSide() { return _pair.appSide(); }

    // Calls `method` on `channel` from the application's side and waits for the answer.
    MethodReply call(const std::string& channel, const std::string& method, const EncodableValue& arguments = {}) {
        engine::MethodChannel caller(appSide(), channel);
        std::optional<MethodReply> answer;
        caller.invokeMethod(method, arguments, [&](MethodReply reply) { answer = std::move(reply); });
        EXPECT_TRUE(quillon::test::waitUntil([&] { return answer.has_value(); })) << method << " got no answer";
        return answer.value_or(MethodReply::failure("no_answer"));
    }

    // Records what the host calls on `channel` at the application's side.
    void recordAppCalls(const std::string& channel) {
        _appChannel = std::make_unique<engine::MethodChannel>(appSide(), channel);
        _appChannel->setMethodCallHandler([this](const MethodCall& c, std::unique_ptr<engine::MethodResult> result) {
            appCalls.push_back(c);
            result->success();
        });
    }

    std::vector<MethodCall> appCalls;

private:
    QObject _context;
    engine::QtTaskRunner _runner{&_context};
    engine::InProcessMessengerPair _pair{_runner};
    std::unique_ptr<engine::MethodChannel> _appChannel;
};

}  // namespace quillon::host::test
