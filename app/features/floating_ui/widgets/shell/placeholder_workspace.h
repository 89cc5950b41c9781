// PlaceholderWorkspace: the plain panel the assistant window shows for a workspace whose own view
// is not built yet: the panel header with its Back action, the title and an optional subtitle,
// above an empty body.
//
// Stateless view. Owned by its parent widget (the panel frame); UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace quillon {

class OverlayHeader;

class PlaceholderWorkspace : public QWidget {
    Q_OBJECT

public:
    // Without `onBack` the Back button is disabled.
    PlaceholderWorkspace(const QString& title, std::function<void()> onBack, QWidget* parent = nullptr);
    PlaceholderWorkspace(const QString& title, std::function<void()> onBack, const QString& subtitle,
                         Icon icon, QWidget* parent = nullptr);
    ~PlaceholderWorkspace() override;

    OverlayHeader* header() const { return _header; }

private:
    OverlayHeader* _header = nullptr;
};

}  // namespace quillon
