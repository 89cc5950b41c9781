/*
 * Lays out a category's help as a title row, wrapped lines and a Close button, and runs it as a
 * coroutine in the workspace's dialog host. The constructor builds the widgets first and styles
 * them last, since restyling reaches into the icon label and the collected line labels. Later
 * theme notifications repeat only that styling. The coroutine checks for lines, caller and host
 * before it creates the dialog, so an early end leaves no widget behind.
 */
#include "app/features/floating_ui/widgets/base/category_help_dialog.h"

#include "app/features/floating_ui/widgets/base/category_help_lines.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

CategoryHelpDialog::CategoryHelpDialog(AssistantCategory category, QStringList lines, QWidget* parent)
    : QWidget(parent), _category(category), _lines(std::move(lines)) {
    setObjectName(QStringLiteral("category-help-dialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingX, kPaddingTop, kPaddingX, kPaddingBottom);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    _icon = new QLabel(this);
    _icon->setFixedSize(kIconSize, kIconSize);
    titleRow->addWidget(_icon, 0, Qt::AlignVCenter);
    titleRow->addSpacing(kIconGap);
    _title = new ElidedLabel(categoryLabel(category), 1, this);
    _title->setObjectName(QStringLiteral("category-help-title"));
    _title->setTextRole(&TextStyles::titleSmall);
    _title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    titleRow->addWidget(_title, 1, Qt::AlignVCenter);
    column->addLayout(titleRow);
    column->addSpacing(kTitleGap);

    // Reads the member, not the parameter: the initializer list has moved the parameter's contents
    // away.
    for (const QString& line : _lines) {
        auto* label = new ElidedLabel(line, ElidedLabel::kUnlimitedLines, this);
        label->setColorRole(&ColorScheme::onSurface);
        column->addWidget(label);
        // The gap follows the last line too, and so also separates the text from the Close button.
        column->addSpacing(kLineGap);
        _lineLabels.push_back(label);
    }

    _close = new QPushButton(QStringLiteral("Close"), this);
    _close->setObjectName(QStringLiteral("category-help-close"));
    _close->setCursor(Qt::PointingHandCursor);
    Theme::setButtonStyle(_close, ButtonStyle::text);
    connect(_close, &QPushButton::clicked, this, [this] { PanelDialogHost::closeFrom(this); });
    column->addWidget(_close, 0, Qt::AlignRight);

    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    restyle();
}

void CategoryHelpDialog::restyle() {
    const Theme& theme = Theme::current();
    // A category whose icon name is not recognised shows the help icon instead.
    const Icon icon = Icons::fromName(assistantCategoryInfo(_category).icon).value_or(Icon::helpOutline);
    _icon->setPixmap(Icons::pixmap(icon, theme.colors().primary, kIconSize, devicePixelRatioF()));
    // The lines read more loosely than the body style: the same size, a taller line.
    TextStyle lineStyle = theme.text().bodySmall;
    // The line height follows the theme's text size: a size of 12 gives 12 * 1.35 = 16.2.
    lineStyle.lineHeight = lineStyle.size * kLineHeightFactor;
    for (ElidedLabel* label : _lineLabels) label->setTextStyle(lineStyle);
}

QCoro::Task<> showCategoryHelp(QWidget* caller, AssistantCategory category) {
    // The reference points into constant data that lives as long as the process, so it stays valid
    // across the wait below.
    const QStringList& lines = categoryHelpLines(category);
    // Both checks come before the host lookup, which needs a caller to start from.
    if (lines.isEmpty() || !caller) co_return;
    PanelDialogHost* host = workspaceDialogHost(caller);
    // Without a host there is nothing to own the dialog, so it must not be created before this
    // check.
    if (!host) co_return;
    // The host ends the wait as dismissed when it goes with its workspace, so this never waits
    // for a dialog that no longer exists.
    co_await host->exec(new CategoryHelpDialog(category, lines),
                        {.kind = PanelDialogKind::dialog,
                         .maxWidth = CategoryHelpDialog::kMaxWidth,
                         .insets = QMargins(CategoryHelpDialog::kInsetX, CategoryHelpDialog::kInsetY,
                                            CategoryHelpDialog::kInsetX, CategoryHelpDialog::kInsetY),
                         .dismissible = true});
}

}  // namespace quillon
