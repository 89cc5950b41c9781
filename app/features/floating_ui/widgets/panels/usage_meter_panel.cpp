#include "app/features/floating_ui/widgets/panels/usage_meter_panel.h"

#include "app/core/api/brindlex_api.h"
#include "app/core/api/records/backend_status.h"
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
const char* const kUsagePath = "/api/v1/usage-meter";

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
    std::vector<const Json*> out;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return out;
    for (const Json& item : *it) {
        if (item.is_object()) out.push_back(&item);
    }
    return out;
}

QString runsAndTokens(const Json& object, const char* runsKey) {
    return numberOf(object, runsKey) + QStringLiteral(" runs") + kSeparator + numberOf(object, "total_tokens") +
           QStringLiteral(" tokens");
}

ElidedLabel* line(const QString& text, QWidget* parent) {
    auto* label = new ElidedLabel(text, 1, parent);
    label->setTextRole(&TextStyles::bodyMedium);
    return label;
}

}  // namespace

UsageReportLines UsageReportLines::fromJson(const Json& report) {
    UsageReportLines lines;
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
    _reportLayout = new QVBoxLayout(_reportView);
    _reportLayout->setContentsMargins(kPaddingX, kGap, kPaddingX, kGap);
    _reportLayout->setSpacing(kGap);
    _totals = line(QString(), _reportView);
    _totals->setObjectName(QStringLiteral("usage-totals"));
    _refreshButton = new OverlayPrimaryAction(_reportView);
    auto* all = new OverlayFormGroup({.title = QStringLiteral("All installs"), .children = {_totals, _refreshButton}},
                                     _reportView);
    _reportLayout->addWidget(all);
    _empty = new OverlayHint({.text = QStringLiteral("No tool runs recorded yet.")}, _reportView);
    _empty->setObjectName(QStringLiteral("usage-empty"));
    _reportLayout->addWidget(_empty);
    _reportLayout->addStretch(1);
    _reportArea = panelScrollColumn(this, _reportView);
    column()->addWidget(_reportArea, 1);
    // Takes the spare height while neither the entry nor the report shows (the off hint).
    column()->addStretch(0);
    _refresh();
}

UsageMeterPanel::~UsageMeterPanel() = default;

OverlayFormGroup* UsageMeterPanel::gate() const { return codeEntry()->group(); }

void UsageMeterPanel::reload() {
    if (loading()) return;
    _runner.start([this](OperationRunner::Operation op) { return _load(op, false); },
                  [this](const OperationRunner::Failure& failure) { _message = failure.message; });
}

void UsageMeterPanel::unlock() {
    if (loading()) return;
    _message.clear();
    _runner.start([this](OperationRunner::Operation op) { return _load(op, true); },
                  [this](const OperationRunner::Failure& failure) { _message = failure.message; });
}

QCoro::Task<> UsageMeterPanel::_load(OperationRunner::Operation op, bool unlocking) {
    // Read at each request: the backend may have started or stopped asking for a code.
    const std::shared_ptr<BrindlexApi> api = _container.get(apiClientProvider);
    const std::optional<Json> reply = co_await api->usageMeterApi(kUsagePath, requestCode());
    if (!op.live()) co_return;
    if (!reply || !reply->is_object()) co_return;
    _report = *reply;
    _message.clear();
    if (unlocking) _unlocked = true;
    _showReport();
}

void UsageMeterPanel::_showReport() {
    for (OverlayFormGroup* card : _installCards) delete card;
    _installCards.clear();
    delete _recentGroup;
    _recentGroup = nullptr;
    if (!_report) return;
    const UsageReportLines lines = UsageReportLines::fromJson(*_report);
    _totals->setText(lines.totals);
    // Cards go between the totals and the empty hint.
    // Each card is built on its own and joins the panel whole: a widget moved between windows
    // walks the focus chain of the window it leaves, so lines made inside the panel and then
    // moved into a card would walk every widget of a large report, once per line.
    int at = _reportLayout->indexOf(_empty);
    for (const UsageReportLines::Install& install : lines.installs) {
        std::vector<QWidget*> children{line(install.totals, nullptr)};
        for (const QString& tool : install.tools) children.push_back(line(tool, nullptr));
        auto* card = new OverlayFormGroup({.title = install.title, .children = children});
        _reportLayout->insertWidget(at++, card);
        _installCards.push_back(card);
    }
    if (!lines.recent.empty()) {
        std::vector<QWidget*> children;
        for (const QString& recent : lines.recent) children.push_back(line(recent, nullptr));
        _recentGroup = new OverlayFormGroup({.title = QStringLiteral("Recent"), .children = children});
        _reportLayout->insertWidget(_reportLayout->indexOf(_empty) + 1, _recentGroup);
    }
}

void UsageMeterPanel::_refresh() {
    const bool on = featureOn();
    header()->apply({.title = kTitle,
                    .icon = Icon::speedOutlined,
                    .onBack = _arguments.onBack,
                    .subtitle = on ? QStringLiteral("Tool runs and tokens. No document text is stored.")
                                   : QStringLiteral("Owner only")});
    const bool working = busy();
    applyFrame(on);
    const bool waiting = on && working && !_report && _unlocked;
    OverlayChildList::setShown(busyPanel(), waiting);
    OverlayChildList::setShown(codeEntry(), on && !waiting && !_unlocked);
    OverlayChildList::setShown(_reportArea, on && !waiting && _unlocked);

    _refreshButton->apply({.label = QStringLiteral("Refresh"),
                           .busyLabel = QStringLiteral("Refreshing"),
                           .onPressed = working ? std::function<void()>() : std::function<void()>([this] { reload(); }),
                           .busy = working,
                           .key = QStringLiteral("usage-refresh")});
    // Until a report has arrived there are no figures to show, not even zeros.
    OverlayChildList::setShown(_totals, _report.has_value());
    OverlayChildList::setShown(_empty, _report.has_value() && _installCards.empty());
}

}  // namespace quillon
