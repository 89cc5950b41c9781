/*
 * Stacks an OverlayHeader above an empty stretch; the shorter constructor hands over to the full
 * one with an empty subtitle and a fixed icon.
 */
#include "app/features/floating_ui/widgets/shell/placeholder_workspace.h"

#include "app/features/floating_ui/widgets/overlay/overlay_header.h"

#include <QVBoxLayout>

namespace quillon {

PlaceholderWorkspace::PlaceholderWorkspace(const QString& title, std::function<void()> onBack, QWidget* parent)
    : PlaceholderWorkspace(title, std::move(onBack), QString(), Icon::biotechOutlined, parent) {}

PlaceholderWorkspace::PlaceholderWorkspace(const QString& title, std::function<void()> onBack,
                                           const QString& subtitle, Icon icon, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    OverlayHeader::Fields fields;
    fields.title = title;
    fields.icon = icon;
    fields.onBack = std::move(onBack);
    // An empty subtitle leaves the header's field at its default instead of setting it to an empty
    // text.
    if (!subtitle.isEmpty()) fields.subtitle = subtitle;
    _header = new OverlayHeader(std::move(fields), this);
    column->addWidget(_header);
    // Takes the spare height, so the header stays at the top.
    column->addStretch(1);
}

PlaceholderWorkspace::~PlaceholderWorkspace() = default;

}  // namespace quillon
