/*
 * Builds a tool button that remembers one category and, when clicked, starts the help dialog's
 * coroutine for it. Size and icon are set in one restyle step, run once at construction and again
 * on theme notifications.
 */
#include "app/features/floating_ui/widgets/base/category_help_button.h"

#include "app/core/kit/async.h"
#include "app/features/floating_ui/widgets/base/category_help_dialog.h"
#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

namespace quillon {

CategoryHelpButton::CategoryHelpButton(AssistantCategory category, QWidget* parent)
    : QToolButton(parent), _category(category) {
    setObjectName(QStringLiteral("category-help-button"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("How this works"));
    setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
    DelayedTooltip::attach(this, QStringLiteral("How this works"));
    // The help coroutine lasts until its dialog closes, so it is started detached and the click
    // handler returns without waiting for it.
    connect(this, &QToolButton::clicked, this, [this] { runDetached(showCategoryHelp(this, _category)); });
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    restyle();
}

void CategoryHelpButton::restyle() {
    // The button and its icon grow with the UI scale, as the header's other controls do.
    const Theme& theme = Theme::current();
    const int side = theme.scaled(kMinSize);
    const int icon = theme.scaled(kIconSize);
    setMinimumSize(side, side);
    setIconSize(QSize(icon, icon));
    // The icon is made for one colour and size, so a theme or scale change needs a new one.
    setIcon(Icons::icon(Icon::helpOutline, theme.colors().onSurfaceVariant, icon));
}

}  // namespace quillon
