// FakeSelectionService: the in-process SelectionService that lets the application run without
// the host program, and that tests script.
//
// By default the capture finds nothing ("empty_selection"), a replace succeeds with the
// context's replace strategy as its method, and a copy succeeds. The answers are ready at once
// but, like the channel's, are delivered in a later turn of the event loop (after `answerDelay`
// when one is set). Tests can replace any answer, make every call throw, and read the calls
// made. UI thread; owned by the provider container or the test.
#pragma once

#include "app/features/text_capture/selection_service.h"

#include <chrono>
#include <exception>
#include <optional>
#include <vector>

namespace quillon {

class FakeSelectionService : public SelectionService {
public:
    struct ReplaceCall {
        SelectionContext context;
        QString replacement;
        bool allowPaste = false;
    };

    QCoro::Task<SelectionOutcome> capture() override;
    QCoro::Task<SelectionOutcome> replace(SelectionContext context, QString replacement,
                                          bool allowPaste = false) override;
    QCoro::Task<SelectionOutcome> copyText(QString text) override;

    // Scripting (tests). An absent outcome restores the default answer.
    void setCaptureOutcome(std::optional<SelectionOutcome> outcome) { _captureOutcome = std::move(outcome); }
    void setReplaceOutcome(std::optional<SelectionOutcome> outcome) { _replaceOutcome = std::move(outcome); }
    void setCopyOutcome(std::optional<SelectionOutcome> outcome) { _copyOutcome = std::move(outcome); }
    void setAnswerDelay(std::chrono::milliseconds delay) { _answerDelay = delay; }
    // Every later call throws this error instead of answering; null answers again.
    void setError(std::exception_ptr error) { _error = std::move(error); }

    int captureCount() const { return _captureCount; }
    const std::vector<ReplaceCall>& replaceCalls() const { return _replaceCalls; }
    const std::vector<QString>& copyCalls() const { return _copyCalls; }

private:
    QCoro::Task<SelectionOutcome> answer(SelectionOutcome outcome);

    std::optional<SelectionOutcome> _captureOutcome;
    std::optional<SelectionOutcome> _replaceOutcome;
    std::optional<SelectionOutcome> _copyOutcome;
    std::chrono::milliseconds _answerDelay{0};
    std::exception_ptr _error;
    int _captureCount = 0;
    std::vector<ReplaceCall> _replaceCalls;
    std::vector<QString> _copyCalls;
};

}  // namespace quillon
