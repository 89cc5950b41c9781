/*
 * Answers selection calls in process from scripted values. Each method records its call, picks the
 * scripted outcome or else a default, and passes it through `answer` to a free coroutine. The
 * three methods are not coroutines, so recording and choosing happen at the call itself, and a
 * later setter affects later calls only.
 */
#include "app/features/text_capture/fake_selection_service.h"

#include <QCoroTimer>

namespace quillon {

namespace {

// Takes everything by value: the fake may be gone by the time the answer is delivered.
QCoro::Task<SelectionOutcome> deliverLater(SelectionOutcome outcome, std::chrono::milliseconds delay,
                                           std::exception_ptr error) {
    co_await QCoro::sleepFor(delay);
    // Thrown after the wait, so a scripted error reaches the awaiting caller at the point where an
    // outcome would.
    if (error) {
        std::rethrow_exception(error);
    }
    co_return outcome;
}

}  // namespace

QCoro::Task<SelectionOutcome> FakeSelectionService::answer(SelectionOutcome outcome) {
    return deliverLater(std::move(outcome), _answerDelay, _error);
}

QCoro::Task<SelectionOutcome> FakeSelectionService::capture() {
    ++_captureCount;
    return answer(_captureOutcome.value_or(SelectionOutcome::fail(
        QStringLiteral("empty_selection"), QStringLiteral("Nothing is selected in the foreground application."))));
}

QCoro::Task<SelectionOutcome> FakeSelectionService::replace(SelectionContext context, QString replacement,
                                                            bool allowPaste) {
    _replaceCalls.push_back({context, replacement, allowPaste});
    return answer(_replaceOutcome.value_or(SelectionOutcome::success(std::nullopt, context.replaceStrategy())));
}

QCoro::Task<SelectionOutcome> FakeSelectionService::copyText(QString text) {
    _copyCalls.push_back(text);
    return answer(_copyOutcome.value_or(SelectionOutcome::success()));
}

}  // namespace quillon
