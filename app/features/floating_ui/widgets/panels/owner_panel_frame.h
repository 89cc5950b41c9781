// OwnerPanelFrame: what the owner and developer panels (the usage meter, the catalog lab) share:
// the header, the status line, the off hint, the busy panel and the code entry over the panel's
// own screens, and the way such a panel opens. The backend decides whether the feature is on and
// whether a code is needed; the frame reads both from the backend's status at each use, so a
// change is honoured at the next request.
//
// Opening checks the backend's status when none is known, then unlocks at once and lets the panel
// load (when no code is needed and the feature is on) or leaves the code entry showing. The code
// lives only in the entry's password field and goes with the panel.
//
// A workspace frame with a body of its own and no action bar: the frame's header and status
// line, then the off hint, the busy panel and the code entry. A base for the two panels, which
// add their screens to column() and apply their state in _refresh(). Reads the API client and the connectivity controller from the provider container,
// which outlives it. Owned by its parent widget (the panel frame); UI thread only.
#pragma once

#include "app/core/kit/liveness.h"
#include "app/core/kit/observable.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/floating_ui/widgets/base/workspace_frame.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLineEdit;
class QVBoxLayout;

namespace quillon {

class AccessCodeEntry;
class BackendStatus;
class ConnectivityController;
class DevCatalogLabStatus;
class OverlayBusyPanel;
class OverlayHint;
class OverlayPrimaryAction;
class ProviderContainer;

class OwnerPanelFrame : public WorkspaceFrame {
    Q_OBJECT

public:
    static constexpr int kPaddingX = 12;
    static constexpr int kGap = 8;

    struct Arguments {
        // Back to Settings.
        std::function<void()> onBack = {};
        // The focus request of any of the panel's text fields.
        std::function<void()> onFieldTap = {};
    };

    ~OwnerPanelFrame() override;

    // Checks the code with the backend (the Unlock action, Return in the code field).
    virtual void unlock() = 0;

    bool unlocked() const { return _unlocked; }
    bool busy() const { return _runner.busy(); }
    const QString& message() const { return _message; }

    OverlayHint* offHint() const { return _offHint; }
    OverlayHint* messageHint() const { return statusLine(); }
    OverlayBusyPanel* busyPanel() const { return _busyPanel; }
    AccessCodeEntry* codeEntry() const { return _entry; }
    QLineEdit* codeField() const;
    OverlayPrimaryAction* unlockButton() const;

protected:
    struct Fields {
        // The panel's object name and the prefix of its children's ("usage", "lab").
        QString name;
        QString key;
        QString offHint;
        QString busyLabel;
        // "Enter the code from … in Zeph/backend/.env." and the field's label.
        QString codeHint;
        QString codeLabel;
        // The feature's part of the backend's status.
        const DevCatalogLabStatus& (BackendStatus::*feature)() const = nullptr;
    };

    OwnerPanelFrame(ProviderContainer& container, Arguments arguments, Fields fields, QWidget* parent);

    // The column the panel adds its screens to, under the code entry.
    QVBoxLayout* column() const { return _column; }
    bool featureOn() const;
    bool codeRequired() const;
    // The code to send with a request: the field's text while the backend asks for one.
    std::optional<std::string> requestCode() const;
    // Applies the status line, the off hint and the Unlock action; `on` is featureOn().
    void applyFrame(bool on);

    // Applies the whole state to the panel's children.
    virtual void _refresh() = 0;
    // The first load of a panel that needs no code, once the feature is on.
    virtual void _loadFirst() = 0;
    // A new connectivity state (the backend's status may have changed).
    virtual void _statusChanged() { _refresh(); }

    Arguments _arguments;
    std::shared_ptr<ConnectivityController> _connectivity;
    ProviderContainer& _container;
    OperationRunner _runner;
    Liveness _life;
    bool _unlocked = false;
    QString _message;

private:
    QCoro::Task<> _start(Liveness::Token alive);

    Fields _fields;
    QVBoxLayout* _column = nullptr;
    OverlayHint* _offHint = nullptr;
    OverlayBusyPanel* _busyPanel = nullptr;
    AccessCodeEntry* _entry = nullptr;
    ListenerHandle _connectivityListener;
};

}  // namespace quillon
