/*
 * Lays out the shared part of an owner panel and runs its opening sequence. The constructor stacks
 * the status line, the off hint, the busy panel and the code entry in one column, then queues
 * _start(), which fetches the backend's status if needed and decides between unlocking and waiting
 * for a code. Changes in connectivity or in the runner lead back to the derived panel's refresh
 * hooks, and applyFrame() brings the shared widgets up to date from there.
 */
#include "app/features/floating_ui/widgets/panels/owner_panel_frame.h"

#include "app/core/api/records/backend_status.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/features/connectivity/connectivity_controller.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_body.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_panel.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/panels/access_code_entry.h"
#include "app/providers.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

// The connectivity controller is taken from the parameter because _connectivity is declared, and
// so initialised, before _container. The body reads _fields, as the fields parameter has been
// moved from.
OwnerPanelFrame::OwnerPanelFrame(ProviderContainer& container, Arguments arguments, Fields fields, QWidget* parent)
    : WorkspaceFrame({.header = true, .fit = BodyFit::own}, parent),
      _arguments(std::move(arguments)),
      _connectivity(container.get(connectivityControllerProvider)),
      _container(container),
      _runner([this] { _refresh(); }),
      _fields(std::move(fields)) {
    setObjectName(_fields.name);
    // The panels' screens fill the panel under the header; there is no action bar.
    actionBar()->hide();
    auto* body = new QWidget(this);
    _column = new QVBoxLayout(body);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    placeBody(body);

    statusLine()->setObjectName(_fields.key + QStringLiteral("-message"));
    _column->addWidget(new OverlayBody({.child = statusLine(), .padding = QMargins(kPaddingX, 4, kPaddingX, 0)}, this));
    _offHint = new OverlayHint({.text = _fields.offHint}, this);
    _offHint->setObjectName(_fields.key + QStringLiteral("-off"));
    _column->addWidget(new OverlayBody({.child = _offHint, .padding = QMargins(kPaddingX, kGap, kPaddingX, kGap)}, this));
    _busyPanel = new OverlayBusyPanel({.label = _fields.busyLabel}, this);
    _column->addWidget(_busyPanel);

    _entry = new AccessCodeEntry({.hint = _fields.codeHint,
                                  .label = _fields.codeLabel,
                                  .key = _fields.key + QStringLiteral("-code"),
                                  .onSubmit = [this] { unlock(); },
                                  .onFieldTap = _arguments.onFieldTap},
                                 this);
    _column->addWidget(_entry, 1);

    // The handlers end in virtual hooks, some of them pure in this class, so none may run until
    // the derived panel's constructor has finished. The handle is a member, so the subscription
    // belongs to this panel.
    _connectivityListener = _connectivity->listen([this](const ConnectivityState&) { _statusChanged(); });
    // Queued, so the panel is built and on screen before the first request goes out.
    QTimer::singleShot(0, this, [this] { runDetached(_start(_life.token())); });
}

// The code entry clears its field as it goes.
OwnerPanelFrame::~OwnerPanelFrame() = default;

QLineEdit* OwnerPanelFrame::codeField() const { return _entry->codeField(); }

OverlayPrimaryAction* OwnerPanelFrame::unlockButton() const { return _entry->unlockButton(); }

// False while no status is known, so a panel counts as off until the backend has answered. The
// member pointer in _fields picks which feature's part of the status is read, which lets one frame
// serve different features.
bool OwnerPanelFrame::featureOn() const {
    const std::optional<BackendStatus>& status = _connectivity->state().backendStatus();
    return status && ((*status).*_fields.feature)().enabled();
}

// An unknown status also gives false here, so the answer means something only once a status has
// arrived; _start() asks for one first for that reason.
bool OwnerPanelFrame::codeRequired() const {
    const std::optional<BackendStatus>& status = _connectivity->state().backendStatus();
    return status && ((*status).*_fields.feature)().codeRequired();
}

// Reads the field at the moment of the call and keeps no copy in the frame. An empty field still
// yields a value, an empty string, when a code is required; no value at all means that none is
// required.
std::optional<std::string> OwnerPanelFrame::requestCode() const {
    if (!codeRequired()) return std::nullopt;
    return _entry->codeField()->text().toStdString();
}

// The token is taken by value, so it lives in the coroutine and can still be asked after the panel
// has been deleted.
QCoro::Task<> OwnerPanelFrame::_start(Liveness::Token alive) {
    if (!alive) co_return;
    if (!_connectivity->state().backendStatus()) {
        // This local copy of the shared pointer keeps the controller alive across the wait, even
        // if the panel and its own pointer go meanwhile.
        const auto connectivity = _connectivity;
        co_await connectivity->refresh();
        // The panel may have been closed during the wait; touching a member before this check
        // could read a deleted object.
        if (!alive) co_return;
    }
    // With a code required, _unlocked stays false and the entry is left for the user; unlock()
    // takes over from there.
    if (codeRequired()) co_return;
    _unlocked = true;
    // A feature that is off would only refuse; the panel loads once it is on.
    if (featureOn()) {
        _loadFirst();
    } else {
        _refresh();
    }
}

void OwnerPanelFrame::applyFrame(bool on) {
    statusLine()->apply({.text = _message});
    // The parent is the padded body around the line, so hiding it removes the padding too. The
    // message needs the feature on and some text: with the feature off, the off hint shows alone
    // even if a message is set.
    OverlayChildList::setShown(statusLine()->parentWidget(), on && !_message.isEmpty());
    OverlayChildList::setShown(_offHint->parentWidget(), !on);
    const bool working = busy();
    // While a step runs the button gets an empty handler along with its busy look, so pressing it
    // cannot start a second check.
    _entry->unlockButton()->apply(
        {.label = QStringLiteral("Unlock"),
         .busyLabel = QStringLiteral("Checking"),
         .onPressed = working ? std::function<void()>() : std::function<void()>([this] { unlock(); }),
         .busy = working,
         .key = _fields.key + QStringLiteral("-unlock")});
}

}  // namespace quillon
