// ChannelSelectionService: SelectionService over the method channel "quillon/selection" to the
// host program.
//
// Owned by the provider container; UI thread. It holds only the channel: calls may overlap and
// each waits for its own reply. Replace and copy carry their own time limits, because the host
// serves them synchronously and can be held up by the application it writes into (a COM call
// into a hung Word, a clipboard another program keeps open); the session must not stay busy
// forever. The capture's limit belongs to its caller.
#pragma once

#include "app/features/text_capture/selection_service.h"
#include "engine/core/channels.h"

#include <chrono>

namespace quillon {

// Beyond UI Automation's own 20-second transaction limit plus the controlled paste's waits (about
// three seconds), so a reply that is merely slow still arrives.
inline constexpr std::chrono::milliseconds kReplaceTimeout = std::chrono::seconds(30);
// Putting text on the clipboard is one open and one write; the margin covers a call queued on the
// host behind a capture still in progress.
inline constexpr std::chrono::milliseconds kCopyTimeout = std::chrono::seconds(10);

inline constexpr char kSelectionChannelName[] = "quillon/selection";

class ChannelSelectionService : public SelectionService {
public:
    explicit ChannelSelectionService(engine::BinaryMessenger& messenger);

    QCoro::Task<SelectionOutcome> capture() override;
    // A reply that does not come within kReplaceTimeout gives a failed outcome "replace_timeout"
    // (the host may still finish the replacement later).
    QCoro::Task<SelectionOutcome> replace(SelectionContext context, QString replacement,
                                          bool allowPaste = false) override;
    // A reply that does not come within kCopyTimeout gives a failed outcome "copy_timeout".
    QCoro::Task<SelectionOutcome> copyText(QString text) override;

private:
    engine::MethodChannel _channel;
};

}  // namespace quillon
