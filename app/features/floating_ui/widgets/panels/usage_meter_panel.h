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
// A report is applied to the panel's existing children: the totals line, the install cards of
// UsageInstallList (widgets only for the cards in view) and the Recent group's lines, so
// refreshing a large report neither rebuilds it nor grows the panel.
//
// Built on OwnerPanelFrame (header, status line, off hint, code entry, opening). Owned by its
// parent widget (the panel frame); UI thread only.
#pragma once

#include "app/core/kit/json.h"
#include "app/features/floating_ui/widgets/panels/owner_panel_frame.h"
#include "app/features/floating_ui/widgets/panels/usage_install_list.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace quillon {

class ElidedLabel;
class OverlayFormGroup;

inline constexpr char kUsageMeterOffHint[] =
    "Usage meter admin is off. Set USAGE_METER_ADMIN=true in Zeph/backend/.env and restart the backend.";
inline constexpr int kUsageMeterMaxRecent = 12;

// The lines of one report as the panel shows them: the totals, one card per install (title, its
// totals and one line per tool) and at most kUsageMeterMaxRecent recent runs. Lists that are not
// lists read as empty and elements that are not objects are skipped; a missing number reads "0",
// a missing text "unknown".
struct UsageReportLines {
    using Install = UsageInstallCard;
    QString totals;
    std::vector<Install> installs;
    std::vector<QString> recent;

    static UsageReportLines fromJson(const Json& report);
};

class UsageMeterPanel : public OwnerPanelFrame {
    Q_OBJECT

public:
    UsageMeterPanel(ProviderContainer& container, Arguments arguments, QWidget* parent = nullptr);
    ~UsageMeterPanel() override;

    // The user's actions, as the controls call them.
    void unlock() override;
    void reload();

    bool loading() const { return busy(); }
    const std::optional<Json>& report() const { return _report; }

    OverlayFormGroup* gate() const;
    QWidget* reportView() const { return _reportView; }
    ElidedLabel* totalsLine() const { return _totals; }
    OverlayPrimaryAction* refreshButton() const { return _refreshButton; }
    OverlayHint* emptyHint() const { return _empty; }
    // The install cards that are widgets now (those in view and a margin around them), in the
    // report's order, and the list that holds every install.
    std::vector<OverlayFormGroup*> installCards() const;
    UsageInstallList* installList() const { return _installs; }
    // The Recent group while the report has recent runs, else null.
    OverlayFormGroup* recentGroup() const { return _recentLinesShown > 0 ? _recentGroup : nullptr; }
    QScrollArea* reportArea() const { return _reportArea; }

private:
    QCoro::Task<> _load(OperationRunner::Operation op, bool unlocking);
    void _refresh() override;
    void _loadFirst() override { reload(); }
    void _showReport();

    std::optional<Json> _report;

    QScrollArea* _reportArea = nullptr;
    QWidget* _reportView = nullptr;
    QVBoxLayout* _reportLayout = nullptr;
    ElidedLabel* _totals = nullptr;
    OverlayPrimaryAction* _refreshButton = nullptr;
    OverlayHint* _empty = nullptr;
    UsageInstallList* _installs = nullptr;
    OverlayFormGroup* _recentGroup = nullptr;
    // Made as a report needs them, at most kUsageMeterMaxRecent; the first _recentLinesShown
    // are in the group.
    std::vector<ElidedLabel*> _recentLines;
    std::size_t _recentLinesShown = 0;
};

}  // namespace quillon
