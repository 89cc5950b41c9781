// UsageMeterPanel: the owner's view of how much the system is used: tool runs and tokens in total,
// per installation and per tool, and the latest runs, as the backend reports them. The backend
// decides whether the meter is on and whether an owner code is needed, and checks the code; the
// panel only carries the code typed into its password field (shown as "•", never stored, logged
// or kept past the panel) and shows what the backend answers.
//
// Opening it checks the backend's status when none is known, then loads the report at once or
// asks for the code. While the status is absent or says the meter is off, only the off hint shows,
// whatever the panel holds (the report is kept for when it turns on again). Until a report has
// arrived the body shows "All installs" with Refresh and no figures, so a failed first load never
// reads as "0 runs". One request at a time (Unlock and Refresh disabled while loading) through an
// OperationRunner; a failure shows the backend's message in the hint colour and keeps the last
// report.
//
// Reads the API client and the connectivity controller from the provider container, which
// outlives it. Owned by its parent widget (the panel frame); UI thread only.
#pragma once

#include "app/core/kit/json.h"
#include "app/core/kit/liveness.h"
#include "app/core/kit/observable.h"
#include "app/core/kit/operation_runner.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace quillon {

class AccessCodeEntry;
class ConnectivityController;
class ElidedLabel;
class OverlayBusyPanel;
class OverlayFormGroup;
class OverlayHeader;
class OverlayHint;
class OverlayPrimaryAction;
class ProviderContainer;

inline constexpr char kUsageMeterOffHint[] =
    "Usage meter admin is off. Set USAGE_METER_ADMIN=true in Zeph/backend/.env and restart the backend.";
inline constexpr int kUsageMeterMaxRecent = 12;

// The lines of one report as the panel shows them: the totals, one card per install (title, its
// totals and one line per tool) and at most kUsageMeterMaxRecent recent runs. Lists that are not
// lists read as empty and elements that are not objects are skipped; a missing number reads "0",
// a missing text "unknown".
struct UsageReportLines {
    struct Install {
        QString title;
        QString totals;
        std::vector<QString> tools;
    };
    QString totals;
    std::vector<Install> installs;
    std::vector<QString> recent;

    static UsageReportLines fromJson(const Json& report);
};

class UsageMeterPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPaddingX = 12;
    static constexpr int kGap = 8;

    struct Arguments {
        // Back to Settings.
        std::function<void()> onBack = {};
        // The focus request of the code field.
        std::function<void()> onFieldTap = {};
    };

    UsageMeterPanel(ProviderContainer& container, Arguments arguments, QWidget* parent = nullptr);
    ~UsageMeterPanel() override;

    // The user's actions, as the controls call them.
    void unlock();
    void reload();

    bool unlocked() const { return _unlocked; }
    bool loading() const { return _runner.busy(); }
    const QString& message() const { return _message; }
    const std::optional<Json>& report() const { return _report; }

    OverlayHeader* header() const { return _header; }
    OverlayHint* offHint() const { return _offHint; }
    OverlayHint* messageHint() const { return _messageHint; }
    OverlayBusyPanel* busyPanel() const { return _busy; }
    OverlayFormGroup* gate() const { return _gate; }
    QLineEdit* codeField() const { return _code; }
    OverlayPrimaryAction* unlockButton() const { return _unlockButton; }
    QWidget* reportView() const { return _reportView; }
    ElidedLabel* totalsLine() const { return _totals; }
    OverlayPrimaryAction* refreshButton() const { return _refreshButton; }
    OverlayHint* emptyHint() const { return _empty; }
    // The install cards and the recent group of the report shown.
    const std::vector<OverlayFormGroup*>& installCards() const { return _installCards; }
    OverlayFormGroup* recentGroup() const { return _recentGroup; }

private:
    QCoro::Task<> _start(Liveness::Token alive);
    QCoro::Task<> _load(OperationRunner::Operation op, bool unlocking);
    bool _codeRequired() const;
    bool _enabled() const;
    void _refresh();
    void _showReport();

    Arguments _arguments;
    std::shared_ptr<ConnectivityController> _connectivity;
    ProviderContainer& _container;
    OperationRunner _runner;
    Liveness _life;
    bool _unlocked = false;
    QString _message;
    std::optional<Json> _report;

    OverlayHeader* _header = nullptr;
    OverlayHint* _offHint = nullptr;
    OverlayHint* _messageHint = nullptr;
    OverlayBusyPanel* _busy = nullptr;
    AccessCodeEntry* _gateArea = nullptr;
    OverlayFormGroup* _gate = nullptr;
    QLineEdit* _code = nullptr;
    OverlayPrimaryAction* _unlockButton = nullptr;
    QScrollArea* _reportArea = nullptr;
    QWidget* _reportView = nullptr;
    QVBoxLayout* _reportLayout = nullptr;
    ElidedLabel* _totals = nullptr;
    OverlayPrimaryAction* _refreshButton = nullptr;
    OverlayHint* _empty = nullptr;
    std::vector<OverlayFormGroup*> _installCards;
    OverlayFormGroup* _recentGroup = nullptr;
    ListenerHandle _connectivityListener;
};

}  // namespace quillon
