// The operation runner alone: which results, failures and busy changes reach the view for each
// order of start, cancel, newer start, the view going away and the ways an operation ends.
#include "app/core/api/api_exception.h"
#include "app/core/api/transport_error.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/async.h"
#include "app/core/kit/json.h"
#include "app/core/kit/operation_runner.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillon {
namespace {

// An operation's pending step, released by the test.
struct Gate {
    // Handle of the one coroutine suspended on this gate, null while nobody waits. There is room
    // for a single waiter, so a second co_await on a closed gate would overwrite the first; the
    // tests therefore make one gate per operation.
    std::coroutine_handle<> waiter;
    bool open = false;

    // The awaiter keeps a plain pointer to the gate, so the gate must outlive the suspension.
    // body() sees to that by taking its shared_ptr by value, which keeps a reference inside the
    // coroutine frame.
    struct Awaiter {
        Gate* gate;
        bool await_ready() const noexcept { return gate->open; }
        void await_suspend(std::coroutine_handle<> h) noexcept { gate->waiter = h; }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{this}; }
    // Resumes the waiter inside this call, so when release() returns the body has run on from its
    // co_await. The flag is set first so that a later co_await does not suspend, and the handle is
    // cleared before the resume so that a second release cannot resume a finished coroutine. With
    // no waiter it only opens the gate.
    void release() {
        open = true;
        if (auto h = std::exchange(waiter, nullptr)) h.resume();
    }
};

enum class End { result, apiError, otherError };

struct Step {
    enum Kind { start, cancel, finish, dropRunner } kind;
    // Counts from 0 over all start steps, refused ones included. It indexes the gates directly, so
    // a finish must come after the start it names.
    int op = 0;           // which started operation a finish releases
    End end = End::result;
};

struct RunnerCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> applied;          // operations whose result was applied, in order
    std::vector<std::string> failures; // messages that reached the failure handler
    // Compared only while the runner still exists; a case with a dropRunner step leaves it
    // unchecked.
    bool busyAfter = false;
    OperationRunner::Policy policy = OperationRunner::Policy::newerVoidsOlder;
    // Uses the same numbering as applied: a refused start still takes up a number.
    std::vector<int> refused = {};     // starts the runner turned away
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of a dump of
// the struct's bytes.
void PrintTo(const RunnerCase& c, std::ostream* os) { *os << c.name; }

// Held by shared_ptr in the callbacks and in the coroutine, so an operation that ends after the
// runner is destroyed still has somewhere valid to record what it does.
struct Probe {
    std::vector<int> applied;
    std::vector<std::string> failures;
    std::vector<std::optional<std::string>> codes;
    int busyChanges = 0;
};

// A coroutine whose parameters are taken by value, because it goes on after the lambda that called
// it has returned. The end is read only after the gate opens, which lets a finish step choose it
// long after the start.
QCoro::Task<> body(OperationRunner::Operation op, std::shared_ptr<Gate> gate, std::shared_ptr<End> end, int id,
                   std::shared_ptr<Probe> probe) {
    co_await *gate;
    // Both throws come before the live() check, so a voided operation still throws. Dropping a
    // late failure is thus left to the runner, while a late result is dropped by the body itself.
    if (*end == End::apiError) throw ApiException("The tool failed.", 500, std::string("tool_failed"));
    if (*end == End::otherError) throw std::runtime_error("not json");
    if (!op.live()) co_return;
    probe->applied.push_back(id);
}

class OperationRunnerTest : public ::testing::TestWithParam<RunnerCase> {};

// Plays the steps against one runner and then compares what reached the probe. The event loop is
// never run here, so results and failures have to arrive within the release() that ends the
// operation.
TEST_P(OperationRunnerTest, AppliesOnlyTheCurrentOperation) {
    const RunnerCase& c = GetParam();
    auto probe = std::make_shared<Probe>();
    auto runner = std::make_unique<OperationRunner>([probe] { ++probe->busyChanges; }, c.policy);
    std::vector<int> refused;
    std::vector<std::shared_ptr<Gate>> gates;
    std::vector<std::shared_ptr<End>> ends;
    for (const Step& step : c.steps) {
        switch (step.kind) {
        case Step::start: {
            auto gate = std::make_shared<Gate>();
            auto end = std::make_shared<End>(End::result);
            // Taken before the push, so the id equals the index of this operation's gate and end:
            // 0 for the first start, 1 for the second.
            const int id = static_cast<int>(gates.size());
            gates.push_back(gate);
            ends.push_back(end);
            const bool started = runner->start(
                [gate, end, id, probe](OperationRunner::Operation op) { return body(op, gate, end, id, probe); },
                [probe](const OperationRunner::Failure& failure) {
                    probe->failures.push_back(failure.message.toStdString());
                    probe->codes.push_back(failure.code);
                });
            if (!started) refused.push_back(id);
            // Holds for both outcomes: an accepted start is waiting at its new, closed gate, and a
            // refused one was turned away because an earlier operation is still running.
            EXPECT_TRUE(runner->busy());
            break;
        }
        case Step::cancel:
            runner->cancel();
            EXPECT_FALSE(runner->busy());
            break;
        case Step::finish:
            *ends[step.op] = step.end;
            // The end has to be stored before this call, since release() resumes the body at once
            // and the body reads it straight away.
            gates[step.op]->release();
            break;
        case Step::dropRunner:
            // Destroys the runner while an operation may still be suspended at its gate. A later
            // finish step then resumes a body whose runner is gone.
            runner.reset();
            break;
        }
    }
    EXPECT_EQ(probe->applied, c.applied);
    EXPECT_EQ(probe->failures, c.failures);
    EXPECT_EQ(refused, c.refused);
    if (runner) {
        EXPECT_EQ(runner->busy(), c.busyAfter);
    }
}

const std::string kOperationFailed = kOperationFailedMessage;
constexpr auto kIgnore = OperationRunner::Policy::ignoreWhileBusy;

// In OlderFinishingLastDecidesNothing, operation 0 is started and cancelled and operation 1 is
// started. Finishing 1 applies it, then finishing 0 resumes a body that finds live() false, so
// applied stays {1}. In BusyRefusesTheNewer the second start is refused as number 1; finishing 1
// opens a gate nobody awaits, and finishing 0 applies 0.
INSTANTIATE_TEST_SUITE_P(
    Orders, OperationRunnerTest,
    ::testing::Values(
        RunnerCase{"ResultApplied", {{Step::start}, {Step::finish, 0}}, {0}, {}, false},
        RunnerCase{"ApiExceptionShowsItsMessage", {{Step::start}, {Step::finish, 0, End::apiError}}, {}, {"The tool failed."}, false},
        RunnerCase{"OtherFailureNeverShowsItsOwnText",
                   {{Step::start}, {Step::finish, 0, End::otherError}}, {}, {kOperationFailed}, false},
        RunnerCase{"CancelDropsTheLateResult", {{Step::start}, {Step::cancel}, {Step::finish, 0}}, {}, {}, false},
        RunnerCase{"CancelDropsTheLateFailure",
                   {{Step::start}, {Step::cancel}, {Step::finish, 0, End::apiError}}, {}, {}, false},
        RunnerCase{"NewerStartVoidsTheOlder",
                   {{Step::start}, {Step::start}, {Step::finish, 0}, {Step::finish, 1}}, {1}, {}, false},
        RunnerCase{"OlderFinishingLastDecidesNothing",
                   {{Step::start}, {Step::cancel}, {Step::start}, {Step::finish, 1}, {Step::finish, 0}}, {1}, {}, false},
        RunnerCase{"OlderEndingKeepsTheNewerBusy", {{Step::start}, {Step::start}, {Step::finish, 0}}, {}, {}, true},
        RunnerCase{"OlderFailureDoesNotEndTheNewer",
                   {{Step::start}, {Step::start}, {Step::finish, 0, End::otherError}}, {}, {}, true},
        RunnerCase{"ViewGoneDropsEverything", {{Step::start}, {Step::dropRunner}, {Step::finish, 0}}, {}, {}, false},
        RunnerCase{"ViewGoneDropsTheFailure",
                   {{Step::start}, {Step::dropRunner}, {Step::finish, 0, End::apiError}}, {}, {}, false},
        // A runner that turns a press away while busy: the first operation keeps going and decides.
        RunnerCase{"BusyRefusesTheNewer",
                   {{Step::start}, {Step::start}, {Step::finish, 1}, {Step::finish, 0}}, {0}, {}, false, kIgnore, {1}},
        RunnerCase{"RefusedStartKeepsTheFirstBusy", {{Step::start}, {Step::start}, {Step::finish, 1}}, {}, {}, true,
                   kIgnore, {1}},
        RunnerCase{"StartsAgainOnceTheFirstEnded",
                   {{Step::start}, {Step::finish, 0}, {Step::start}, {Step::finish, 1}}, {0, 1}, {}, false, kIgnore},
        RunnerCase{"StartsAgainAfterAFailure",
                   {{Step::start}, {Step::finish, 0, End::apiError}, {Step::start}, {Step::finish, 1}}, {1},
                   {"The tool failed."}, false, kIgnore},
        RunnerCase{"CancelFreesTheRunnerAndDropsTheLateResult",
                   {{Step::start}, {Step::cancel}, {Step::start}, {Step::finish, 0}, {Step::finish, 1}}, {1}, {}, false,
                   kIgnore},
        RunnerCase{"IgnoringViewGoneDropsEverything",
                   {{Step::start}, {Step::dropRunner}, {Step::finish, 0, End::otherError}}, {}, {}, false, kIgnore}),
    [](const ::testing::TestParamInfo<RunnerCase>& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    // Has to throw, or the case stops at the ASSERT before failureOf is called.
    std::function<void()> fail;
    std::string message;
    // Left empty in the cases without a backend code, which checks that failureOf does not invent
    // one.
    std::optional<std::string> code = std::nullopt;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class OperationRunnerWordsTest : public ::testing::TestWithParam<FailureCase> {};

// Every view on the runner shows a failure in these words; none shows an exception's own text.
TEST_P(OperationRunnerWordsTest, SaysWhatHappened) {
    const FailureCase& c = GetParam();
    std::exception_ptr error;
    try {
        c.fail();
    } catch (...) {
        // The exception_ptr keeps the exception alive after the handler ends, so failureOf can
        // examine it outside the catch block.
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    const OperationRunner::Failure failure = OperationRunner::failureOf(error);
    EXPECT_EQ(failure.message.toStdString(), c.message);
    EXPECT_EQ(failure.code, c.code);
}

// Three different throws have to end in the one unreadable-reply message: text that is not JSON,
// the number 5 read as a string, and a JsonTypeError raised directly. The last case carries
// library-internal text to show that an unknown exception gets the general message instead.
INSTANTIATE_TEST_SUITE_P(
    Failures, OperationRunnerWordsTest,
    ::testing::Values(
        FailureCase{"BackendRefusal", [] { throw ApiException("The call is too long.", 422, std::string("too_long")); },
                    "The call is too long.", "too_long"},
        FailureCase{"InstallKeyNotKept", [] { throw InstallKeyError(); }, kPreferencesNotSavedMessage},
        FailureCase{"ReplyNotJson", [] { parseJson(std::string_view("<html>")); }, kUnreadableReplyMessage},
        FailureCase{"ReplyOfTheWrongShape", [] { (void)Json::parse("5").get<std::string>(); }, kUnreadableReplyMessage},
        FailureCase{"MemberOfTheWrongType", [] { throw JsonTypeError("\"text\" should be a string"); },
                    kUnreadableReplyMessage},
        FailureCase{"TimeLimitPassed", [] { throw TimeoutError(); }, kNoAnswerInTimeMessage},
        FailureCase{"ConnectionFailed", [] { throw TransportError("Connection refused"); }, kNoConnectionMessage},
        FailureCase{"AnythingElse", [] { throw std::length_error("basic_string::_M_create"); }, kOperationFailedMessage}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(OperationRunnerCodeTest, TheBackendCodeReachesTheHandler) {
    OperationRunner runner;
    std::optional<std::string> code;
    auto gate = std::make_shared<Gate>();
    auto end = std::make_shared<End>(End::apiError);
    auto probe = std::make_shared<Probe>();
    // The failure handler may capture the local by reference because the operation ends inside
    // gate->release() below, while code is still in scope.
    runner.start([gate, end, probe](OperationRunner::Operation op) { return body(op, gate, end, 0, probe); },
                 [&code](const OperationRunner::Failure& failure) { code = failure.code; });
    gate->release();
    EXPECT_EQ(code, std::optional<std::string>("tool_failed"));
}

// watch() hands out an operation without starting one, so cancel() returns false here and yet
// voids it. The second watch is voided by start() itself, before the started operation has
// finished.
TEST(OperationRunnerCodeTest, WatchIsVoidedByTheNextStartOnly) {
    OperationRunner runner;
    const OperationRunner::Operation watch = runner.watch();
    EXPECT_TRUE(watch.live());
    EXPECT_FALSE(runner.cancel()) << "nothing was under way";
    EXPECT_FALSE(watch.live()) << "a cancel voids what was watched too";
    const OperationRunner::Operation later = runner.watch();
    auto gate = std::make_shared<Gate>();
    auto end = std::make_shared<End>(End::result);
    auto probe = std::make_shared<Probe>();
    runner.start([gate, end, probe](OperationRunner::Operation op) { return body(op, gate, end, 0, probe); });
    EXPECT_FALSE(later.live());
    gate->release();
    EXPECT_FALSE(runner.busy());
}

}  // namespace
}  // namespace quillon
