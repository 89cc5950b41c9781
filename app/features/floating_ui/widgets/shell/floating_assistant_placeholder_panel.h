// FloatingAssistantPlaceholderPanel: what the floating window shows for the category menu and the
// tool workbench until their own views take the panel over: the header (the category's or the
// tool's title, its icon, Back) and one hint line about the selection: the failure of the last
// capture or tool run in the error colour, else the captured text.
//
// Stateless view: FloatingAssistant applies new fields on every shell state, so the same widget
// follows the session. Owned by the panel frame; UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillon {

class OverlayHeader;
class OverlayHint;

class FloatingAssistantPlaceholderPanel : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QString title;
        std::optional<QString> subtitle = std::nullopt;
        Icon icon = Icon::biotechOutlined;
        std::function<void()> onBack = {};
        // Hidden when empty.
        QString hint;
        bool hintIsError = false;
    };

    explicit FloatingAssistantPlaceholderPanel(Fields fields, QWidget* parent = nullptr);
    ~FloatingAssistantPlaceholderPanel() override;

    void apply(Fields fields);

    OverlayHeader* header() const { return _header; }
    OverlayHint* hint() const { return _hint; }

private:
    OverlayHeader* _header = nullptr;
    OverlayHint* _hint = nullptr;
};

}  // namespace quillon
