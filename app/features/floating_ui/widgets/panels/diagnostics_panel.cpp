/*
 * Draws the shared connectivity state and turns the two buttons into detached controller calls.
 * Control runs in a loop: a click starts a call and returns at once, the controller changes its
 * state, and its listener brings that state to _apply(), which rewrites the status line and the
 * two hints. The constructor builds the widgets first, then styles them, then subscribes and
 * applies the current state, because both callbacks dereference the widgets. _shownStatus links
 * _apply() and _restyle(): it lets a theme change recolour the dot without a new state.
 */
#include "app/features/floating_ui/widgets/panels/diagnostics_panel.h"

#include "app/core/config/app_config.h"
#include "app/core/kit/async.h"
#include "app/features/connectivity/connectivity_controller.h"
#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_status_dot.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/providers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillon {

namespace {

const QString kEchoLabel = QStringLiteral("Echo");
// Also the accessible name, since the button shows only an icon.
const QString kRefreshTooltip = QStringLiteral("Refresh health");

// A widget rather than layout spacing, because a widget can be hidden together with the hint below
// it. The parent owns it.
QWidget* gap(QWidget* parent, int height) {
    auto* spacer = new QWidget(parent);
    spacer->setFixedHeight(height);
    return spacer;
}

}  // namespace

// There is no default case, so a compiler can warn when a status is added without a label.
QString connectionStatusLabel(ConnectionStatus status) {
    switch (status) {
    case ConnectionStatus::unknown:
        return QStringLiteral("Checking backend\u2026");
    case ConnectionStatus::connected:
        return QStringLiteral("Connected");
    case ConnectionStatus::degraded:
        return QStringLiteral("API connected, database unavailable");
    case ConnectionStatus::offline:
        return QStringLiteral("Backend unreachable");
    }
    // Reached only by a value outside the four enumerators; the label is then blank.
    return {};
}

// Three of the colours come from the theme, so the result goes stale when the theme changes and
// has to be asked for again, as _restyle() does.
QColor connectionStatusColor(ConnectionStatus status, const ColorScheme& colors) {
    switch (status) {
    case ConnectionStatus::unknown:
        return colors.outline;
    case ConnectionStatus::connected:
        // The constant carries its alpha in the top byte: 0xFF3D9A6A is opaque with red 61, green
        // 154, blue 106.
        return QColor::fromRgba(DiagnosticsPanel::kConnectedColor);
    case ConnectionStatus::degraded:
        return colors.tertiary;
    case ConnectionStatus::offline:
        return colors.error;
    }
    return colors.outline;
}

DiagnosticsPanel::DiagnosticsPanel(ProviderContainer& container, std::function<void()> onFieldTap, QWidget* parent)
    : QWidget(parent),
      _connectivity(container.get(connectivityControllerProvider)),
      _onFieldTap(std::move(onFieldTap)) {
    setObjectName(QStringLiteral("diagnostics-panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Made without a parent; addLayout() below hands it to the column.
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(0);
    _dot = new OverlayStatusDot(this);
    statusRow->addWidget(_dot, 0, Qt::AlignVCenter);
    statusRow->addSpacing(kDotGap);
    _status = new ElidedLabel(QString(), 1, this);
    _status->setObjectName(QStringLiteral("diagnostics-status"));
    _status->setTextRole(&TextStyles::labelLarge);
    // Together with the stretch of 1 this gives the label all spare width, which keeps the refresh
    // button at the row's end.
    _status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    statusRow->addWidget(_status, 1, Qt::AlignVCenter);
    _refresh = new QToolButton(this);
    _refresh->setObjectName(QStringLiteral("diagnostics-refresh"));
    _refresh->setAutoRaise(true);
    _refresh->setCursor(Qt::PointingHandCursor);
    _refresh->setAccessibleName(kRefreshTooltip);
    DelayedTooltip::attach(_refresh, kRefreshTooltip);
    connect(_refresh, &QToolButton::clicked, this, [this] { refresh(); });
    statusRow->addWidget(_refresh, 0, Qt::AlignVCenter);
    column->addLayout(statusRow);

    // Read once: the address line is not touched again after construction.
    const AppConfig& config = container.read(appConfigProvider);
    _address = new OverlayHint({.text = QStringLiteral("API  ") + QString::fromStdString(config.baseUrl())}, this);
    _address->setObjectName(QStringLiteral("diagnostics-address"));
    column->addWidget(_address);
    column->addWidget(gap(this, kEchoGap));

    auto* caption = new ElidedLabel(kEchoLabel, 1, this);
    caption->setTextRole(&TextStyles::labelMedium);
    caption->setColorRole(&ColorScheme::onSurfaceVariant);
    column->addWidget(caption);
    column->addSpacing(kButtonTopGap);

    auto* echoRow = new QHBoxLayout;
    echoRow->setContentsMargins(0, 0, 0, 0);
    echoRow->setSpacing(kEchoGap);
    _echo = new GrowingTextField(kMinEchoLines, kMaxEchoLines, this);
    _echo->setObjectName(QStringLiteral("diagnostics-echo"));
    _echo->setAccessibleName(kEchoLabel);
    _echo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _echo->setPlainText(QString::fromUtf8(kDefaultEchoText));
    // The filter sits on the viewport because a scroll area's mouse presses are delivered there,
    // not to the text edit itself.
    _echo->viewport()->installEventFilter(this);
    echoRow->addWidget(_echo, 1, Qt::AlignTop);
    _send = makeStyledButton(QStringLiteral("Send echo"), QStringLiteral("diagnostics-send"), ButtonStyle::tonal, this);
    connect(_send, &QPushButton::clicked, this, [this] { sendEcho(); });
    echoRow->addWidget(_send, 0, Qt::AlignTop);
    column->addLayout(echoRow);

    // A hint and the gap above it are shown and hidden as a pair, so an absent reply or error
    // leaves no empty strip.
    _echoGap = gap(this, kHintGap);
    column->addWidget(_echoGap);
    _echoHint = new OverlayHint(this);
    _echoHint->setObjectName(QStringLiteral("diagnostics-echo-reply"));
    column->addWidget(_echoHint);
    _errorGap = gap(this, kHintGap);
    column->addWidget(_errorGap);
    _errorHint = new OverlayHint(this);
    _errorHint->setObjectName(QStringLiteral("diagnostics-error"));
    column->addWidget(_errorHint);

    // Subscribed only now that the widgets exist. The handles are the last members declared, so
    // they are destroyed before the controller pointer.
    _themeListener = Theme::listen([this](const Theme&) { _restyle(); });
    _restyle();
    _connectivityListener = _connectivity->listen([this](const ConnectivityState& state) { _apply(state); });
    _apply(_connectivity->state());
}

// The echo field is a child and is deleted only in the QWidget destructor, after this class's own
// part is gone; unhooking it here keeps teardown events from being sent to this object.
DiagnosticsPanel::~DiagnosticsPanel() { _echo->viewport()->removeEventFilter(this); }

void DiagnosticsPanel::refresh() { runDetached(_connectivity->refresh()); }

void DiagnosticsPanel::sendEcho() {
    const QString message = _echo->toPlainText().trimmed();
    // Only the sent copy is trimmed: "  hi " goes out as "hi", while the field keeps what was
    // typed.
    if (message.isEmpty()) return;
    runDetached(_connectivity->echo(message.toStdString()));
}

bool DiagnosticsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _echo->viewport() && event->type() == QEvent::MouseButtonPress && _onFieldTap) {
        // The call runs on a local copy, so the callable and its captures last until it returns.
        const auto onFieldTap = _onFieldTap;
        onFieldTap();
    }
    // The press is passed on rather than consumed, so the field still takes it to place the
    // cursor.
    return QWidget::eventFilter(watched, event);
}

void DiagnosticsPanel::_apply(const ConnectivityState& state) {
    // Labels only: the echo field is never touched here.
    _shownStatus = state.status();
    _status->setText(connectionStatusLabel(_shownStatus));
    _dot->apply({.color = connectionStatusColor(_shownStatus, Theme::current().colors())});

    // Visibility follows whether a value is present, not its text: an empty reply still shows the
    // "Server echo: " line.
    const std::optional<EchoResponse>& echo = state.lastEcho();
    _echoHint->apply({.text = echo ? QStringLiteral("Server echo: ") + QString::fromStdString(echo->message())
                                   : QString()});
    OverlayChildList::setShown(_echoGap, echo.has_value());
    OverlayChildList::setShown(_echoHint, echo.has_value());

    const std::optional<std::string>& error = state.errorMessage();
    _errorHint->apply({.text = error ? QString::fromStdString(*error) : QString(), .isError = true});
    OverlayChildList::setShown(_errorGap, error.has_value());
    OverlayChildList::setShown(_errorHint, error.has_value());
}

// Redoes what depends on the theme or its scale. The icon is rendered for one colour and size, so
// it must be made again, not just resized.
void DiagnosticsPanel::_restyle() {
    const Theme& theme = Theme::current();
    const ColorScheme& colors = theme.colors();
    // The refresh button grows with the UI scale, as the header's controls do.
    const int side = theme.scaled(kRefreshButtonSize);
    const int icon = theme.scaled(kRefreshIconSize);
    _refresh->setFixedSize(side, side);
    _refresh->setIconSize(QSize(icon, icon));
    _refresh->setIcon(Icons::icon(Icon::refresh, colors.onSurfaceVariant, icon));
    _dot->apply({.color = connectionStatusColor(_shownStatus, colors)});
}

}  // namespace quillon
