/*
 * Checks the in-memory selection service that other code can use in place of a real host. Left
 * alone it answers as if nothing were selected, while replace and copy succeed; outcomes, a delay
 * or an exception can be set before a call, and the calls are recorded. Answers come through the
 * event loop, so a test has to wait for them just as with the real service.
 */
#include "app/features/text_capture/fake_selection_service.h"
#include "tests/support/qt_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillon {
namespace {

using namespace std::chrono_literals;

// Its replaceStrategy comes back as the method of an unscripted replace.
SelectionContext context() {
    return SelectionContext::fromMap({{"hwnd", "7"}, {"text", "t"}, {"replaceStrategy", "value_pattern"}});
}

TEST(FakeSelectionService, AnswersLikeAHostWithNothingSelected) {
    FakeSelectionService fake;
    const auto captured = test::waitFor(fake.capture());
    EXPECT_FALSE(captured.ok());
    EXPECT_EQ(captured.code(), "empty_selection");
    EXPECT_EQ(captured.message(), "Nothing is selected in the foreground application.");

    const auto replaced = test::waitFor(fake.replace(context(), "new"));
    EXPECT_TRUE(replaced.ok());
    EXPECT_EQ(replaced.method(), QString("value_pattern"));
    EXPECT_FALSE(replaced.context());

    const auto copied = test::waitFor(fake.copyText("x"));
    EXPECT_TRUE(copied.ok());
    EXPECT_FALSE(copied.method());
}

TEST(FakeSelectionService, DeliversItsAnswerInALaterTurnOfTheLoop) {
    FakeSelectionService fake;
    bool done = false;
    // Parameters, not captures: the lambda object is gone once the statement ends.
    auto waiting = [](FakeSelectionService& service, bool& finished) -> QCoro::Task<> {
        co_await service.copyText("x");
        finished = true;
    }(fake, done);
    // The coroutine has run up to its co_await and stopped there. An answer given at once would
    // have set the flag already.
    EXPECT_FALSE(done);
    test::waitFor(std::move(waiting));
    EXPECT_TRUE(done);
}

TEST(FakeSelectionService, IsScriptableAndRecordsTheCalls) {
    FakeSelectionService fake;
    fake.setCaptureOutcome(SelectionOutcome::success(context()));
    fake.setReplaceOutcome(SelectionOutcome::fail("paste_required", "Confirm."));
    fake.setCopyOutcome(SelectionOutcome::fail("clipboard_failed", "Could not open the clipboard."));

    EXPECT_EQ(test::waitFor(fake.capture()).context(), context());
    // A scripted failure does not stop the recording: the replacement and the paste flag are
    // checked below.
    EXPECT_EQ(test::waitFor(fake.replace(context(), "new", true)).code(), "paste_required");
    EXPECT_EQ(test::waitFor(fake.copyText("copy me")).code(), "clipboard_failed");
    EXPECT_EQ(fake.captureCount(), 1);
    ASSERT_EQ(fake.replaceCalls().size(), 1u);
    EXPECT_EQ(fake.replaceCalls()[0].replacement, "new");
    EXPECT_TRUE(fake.replaceCalls()[0].allowPaste);
    EXPECT_EQ(fake.copyCalls(), std::vector<QString>{"copy me"});

    // An empty optional removes the script and brings back the default answer.
    fake.setCaptureOutcome(std::nullopt);
    EXPECT_EQ(test::waitFor(fake.capture()).code(), "empty_selection");
}

TEST(FakeSelectionService, CanDelayOrThrowItsAnswers) {
    FakeSelectionService fake;
    fake.setAnswerDelay(200ms);  // far beyond the 5 ms look, so a slow machine cannot race it
    bool done = false;
    auto waiting = [](FakeSelectionService& service, bool& finished) -> QCoro::Task<> {
        co_await service.capture();
        finished = true;
    }(fake, done);
    test::processEventsFor(5ms);
    EXPECT_FALSE(done);
    test::waitFor(std::move(waiting));

    // The delay is taken away so that the error arrives quickly. It is thrown to whoever waits for
    // the result, not from setError.
    fake.setAnswerDelay(0ms);
    fake.setError(std::make_exception_ptr(std::runtime_error("no host")));
    EXPECT_THROW(test::waitFor(fake.capture()), std::runtime_error);
}

TEST(FakeSelectionService, AnAnswerStillArrivesWhenTheFakeIsGone) {
    auto fake = std::make_unique<FakeSelectionService>();
    fake->setAnswerDelay(5ms);
    auto pending = fake->replace(context(), "x");
    // The replace is still pending when the fake is destroyed. Its answer must therefore rest on
    // nothing the fake owns.
    fake.reset();
    EXPECT_TRUE(test::waitFor(std::move(pending)).ok());
}

}  // namespace
}  // namespace quillon
