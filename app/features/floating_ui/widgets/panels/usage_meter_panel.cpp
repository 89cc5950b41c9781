/*
 * Turns the backend's JSON report into display texts and decides which part of the panel is
 * visible. Refresh and the code entry both start _load through the runner; a live reply replaces
 * _report, and _showReport parses it with UsageReportLines::fromJson and writes the texts into
 * widgets that already exist. Visibility is handled apart from that in _refresh, which reads the
 * feature state, _unlocked, the running operation, _report and the counts _showReport left behind.
 * _load does not call _refresh itself, so a change to the loaded state shows once _refresh runs
 * again.
 */
#include "app/features/floating_ui/widgets/panels/usage_meter_panel.h"

#include "app/core/api/records/backend_status.h"
#include "app/core/api/usage_meter_api.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/features/connectivity/connectivity_controller.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_body.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_panel.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/panels/access_code_entry.h"
#include "app/providers.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

namespace {

const QString kTitle = QStringLiteral("Usage meter");
const QString kSeparator = QStringLiteral(" \u00B7 ");

// Takes whatever non-null value is stored, not just numbers, and writes it in its JSON text form;
// absent and null are treated alike.
QString numberOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return QStringLiteral("0");
    return QString::fromStdString(jsonTextForm(*it));
}

QString textOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return QStringLiteral("unknown");
    return QString::fromStdString(jsonTextForm(*it));
}

// The objects of a list member; anything else reads as no entries.
std::vector<const Json*> objectsOf(const Json& object, const char* key) {
    // The pointers lead into the report itself, so they hold only while that report is neither
    // changed nor destroyed. fromJson uses them up before it returns.
    std::vector<const Json*> out;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return out;
    for (const Json& item : *it) {
        if (item.is_object()) out.push_back(&item);
    }
    return out;
}

// The key for the runs differs by level ("total_runs" for the whole report, "runs" for an
// install), while the tokens share one key. An object with neither reads "0 runs · 0 tokens".
QString runsAndTokens(const Json& object, const char* runsKey) {
    return numberOf(object, runsKey) + QStringLiteral(" runs") + kSeparator + numberOf(object, "total_tokens") +
           QStringLiteral(" tokens");
}

// Cut to a single line, which the install list's height estimates also count on for card lines.
ElidedLabel* line(const QString& text, QWidget* parent) {
    auto* label = new ElidedLabel(text, 1, parent);
    label->setTextRole(&TextStyles::bodyMedium);
    return label;
}

}  // namespace

// Reads the report without ever failing on its shape: each level goes through objectsOf, and each
// value through a helper with a fallback. An install entry of {} still gives a card, titled
// "Install unknown" with "0 runs · 0 tokens" and no tool lines.
UsageReportLines UsageReportLines::fromJson(const Json& report) {
    UsageReportLines lines;
    // A report that is not an object leaves even the totals line empty, rather than claiming zero
    // runs.
    if (!report.is_object()) return lines;
    lines.totals = runsAndTokens(report, "total_runs");
    for (const Json* install : objectsOf(report, "installs")) {
        Install card{.title = QStringLiteral("Install ") + textOf(*install, "install_id"),
                     .totals = runsAndTokens(*install, "runs"),
                     .tools = {}};
        for (const Json* tool : objectsOf(*install, "tools")) {
            card.tools.push_back(textOf(*tool, "tool_id") + kSeparator + textOf(*tool, "action") + kSeparator +
                                 numberOf(*tool, "runs") + kSeparator + numberOf(*tool, "total_tokens") +
                                 QStringLiteral(" tokens"));
        }
        lines.installs.push_back(std::move(card));
    }
    for (const Json* recent : objectsOf(report, "recent")) {
        // Checked before adding, and after objectsOf has dropped what is not an object, so skipped
        // elements do not use up the limit. With 20 usable entries the first 12 are kept, in the
        // report's order.
        if (static_cast<int>(lines.recent.size()) >= kUsageMeterMaxRecent) break;
        lines.recent.push_back(textOf(*recent, "install_id") + kSeparator + textOf(*recent, "tool_id") + kSeparator +
                               textOf(*recent, "action") + kSeparator + numberOf(*recent, "total_tokens") +
                               QStringLiteral(" tokens"));
    }
    return lines;
}

UsageMeterPanel::UsageMeterPanel(ProviderContainer& container, Arguments arguments, QWidget* parent)
    : OwnerPanelFrame(container, std::move(arguments),
                      {.name = QStringLiteral("UsageMeterPanel"),
                       .key = QStringLiteral("usage"),
                       .offHint = QString::fromUtf8(kUsageMeterOffHint),
                       .busyLabel = QStringLiteral("Loading usage"),
                       .codeHint = QStringLiteral("Enter the code from USAGE_METER_CODE in Zeph/backend/.env."),
                       .codeLabel = QStringLiteral("Owner code"),
                       .feature = &BackendStatus::usageMeter},
                      parent) {
    // The report.
    _reportView = new QWidget;
    // The frame is built by the base first; from here the report's column is filled top to bottom:
    // totals with Refresh, install list, empty hint, Recent group.
    _reportLayout = new QVBoxLayout(_reportView);
    _reportLayout->setContentsMargins(kPaddingX, kGap, kPaddingX, kGap);
    _reportLayout->setSpacing(kGap);
    _totals = line(QString(), _reportView);
    _totals->setObjectName(QStringLiteral("usage-totals"));
    _refreshButton = new OverlayPrimaryAction(_reportView);
    auto* all = new OverlayFormGroup({.title = QStringLiteral("All installs"), .children = {_totals, _refreshButton}},
                                     _reportView);
    _reportLayout->addWidget(all);
    // Hidden children take no spacing in the column, so each card is followed by one gap and a
    // report without installs has none.
    _installs = new UsageInstallList(_reportView);
    // Starts hidden like the Recent group, since there is nothing to list before the first report;
    // _refresh shows it once there are cards.
    _installs->hide();
    _reportLayout->addWidget(_installs);
    _empty = new OverlayHint({.text = QStringLiteral("No tool runs recorded yet.")}, _reportView);
    _empty->setObjectName(QStringLiteral("usage-empty"));
    _reportLayout->addWidget(_empty);
    _recentGroup = new OverlayFormGroup({.title = QStringLiteral("Recent"), .children = {}}, _reportView);
    _recentGroup->setObjectName(QStringLiteral("usage-recent"));
    _recentGroup->hide();
    _reportLayout->addWidget(_recentGroup);
    // Keeps spare height at the bottom of the report instead of between the groups.
    _reportLayout->addStretch(1);
    _reportArea = panelScrollColumn(this, _reportView);
    column()->addWidget(_reportArea, 1);
    // Takes the spare height while neither the entry nor the report shows (the off hint).
    column()->addStretch(0);
    // Must come last: it uses the child widgets created above. Called from the constructor, it
    // runs this class's own _refresh.
    _refresh();
}

UsageMeterPanel::~UsageMeterPanel() = default;

std::vector<OverlayFormGroup*> UsageMeterPanel::installCards() const { return _installs->shownCards(); }

OverlayFormGroup* UsageMeterPanel::gate() const { return codeEntry()->group(); }

// Leaves the earlier message in place while loading; a reply clears it and a new failure replaces
// it. Passing false means success does not alter _unlocked.
void UsageMeterPanel::reload() {
    if (loading()) return;
    _runner.start([this](OperationRunner::Operation op) { return _load(op, false); },
                  [this](const OperationRunner::Failure& failure) { _message = failure.message; });
}

// Differs from reload in two ways: the old message goes at once, so a rejected code does not stay
// on view during the next try, and a successful load also sets _unlocked.
void UsageMeterPanel::unlock() {
    if (loading()) return;
    _message.clear();
    _runner.start([this](OperationRunner::Operation op) { return _load(op, true); },
                  [this](const OperationRunner::Failure& failure) { _message = failure.message; });
}

QCoro::Task<> UsageMeterPanel::_load(OperationRunner::Operation op, bool unlocking) {
    // The code is read at each request: the backend may have started or stopped asking for one.
    auto fetch = UsageMeterApi(_container.get(apiClientProvider)).report(requestCode());
    std::optional<Json> reply = co_await std::move(fetch);
    // Checked straight after the wait, before any member is touched, because the operation may
    // have ended in the meantime.
    if (!op.live()) co_return;
    // Without a reply the previous report, the message and the lock state all stay as they were.
    if (!reply) co_return;
    // Moved, not copied: a large report is a tree of thousands of objects.
    _report = std::move(*reply);
    _message.clear();
    // Set only once a report has come back, so a code that brings none leaves the entry in place.
    if (unlocking) _unlocked = true;
    _showReport();
}

// Fills in texts and counts only; showing and hiding is left to _refresh. The parsed lines are a
// temporary copy, so the cards can be moved into the list.
void UsageMeterPanel::_showReport() {
    if (!_report) return;
    UsageReportLines lines = UsageReportLines::fromJson(*_report);
    _totals->setText(lines.totals);
    _installs->apply(std::move(lines.installs));
    const std::size_t recent = lines.recent.size();
    while (_recentLines.size() < recent) _recentLines.push_back(line(QString(), nullptr));
    // Labels are reused and never dropped here: after a report with 12 recent runs, one with 5
    // rewrites the first 5 and puts just those in the group, while the other 7 wait with their old
    // texts.
    for (std::size_t i = 0; i < recent; ++i) _recentLines[i]->setText(lines.recent[i]);
    _recentGroup->apply({.title = QStringLiteral("Recent"),
                         .children = std::vector<QWidget*>(_recentLines.begin(),
                                                           _recentLines.begin() + static_cast<std::ptrdiff_t>(recent))});
    // Read by _refresh and recentGroup, which cannot go by the size of _recentLines because that
    // never shrinks.
    _recentLinesShown = recent;
}

// Works out the whole visible state afresh from the members, so it can be called after any change
// and in any state.
void UsageMeterPanel::_refresh() {
    const bool on = featureOn();
    header()->apply({.title = kTitle,
                    .icon = Icon::speedOutlined,
                    .onBack = _arguments.onBack,
                    .subtitle = on ? QStringLiteral("Tool runs and tokens. No document text is stored.")
                                   : QStringLiteral("Owner only")});
    const bool working = busy();
    applyFrame(on);
    // The busy panel is for a first load without a gate. With a report at hand a refresh keeps it
    // on view and only the button turns busy; while a code is being tried _unlocked is still
    // false, so the entry stays.
    const bool waiting = on && working && !_report && _unlocked;
    OverlayChildList::setShown(busyPanel(), waiting);
    OverlayChildList::setShown(codeEntry(), on && !waiting && !_unlocked);
    // With the meter on, exactly one of the busy panel, the code entry and the report area shows;
    // with it off, none does. For example, on, unlocked and idle with no report shows the report
    // area.
    OverlayChildList::setShown(_reportArea, on && !waiting && _unlocked);

    // While a request runs the button gets an empty action besides its busy state.
    _refreshButton->apply({.label = QStringLiteral("Refresh"),
                           .busyLabel = QStringLiteral("Refreshing"),
                           .onPressed = working ? std::function<void()>() : std::function<void()>([this] { reload(); }),
                           .busy = working,
                           .key = QStringLiteral("usage-refresh")});
    // Until a report has arrived there are no figures to show, not even zeros.
    OverlayChildList::setShown(_totals, _report.has_value());
    // Splits an arrived report into two cases, the list or the empty hint; before one arrives both
    // are hidden.
    const bool installs = _report.has_value() && !_installs->cards().empty();
    OverlayChildList::setShown(_installs, installs);
    OverlayChildList::setShown(_empty, _report.has_value() && !installs);
    OverlayChildList::setShown(_recentGroup, _report.has_value() && _recentLinesShown > 0);
}

}  // namespace quillon
