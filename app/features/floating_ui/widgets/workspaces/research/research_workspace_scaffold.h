// The frame of a tool workspace: a column of the header, then, taking all remaining height, a
// vertical scroll view padded by `padding` with the children stretched to the full width, then
// an action bar (OverlayActions) holding the actions.
//
// Stateless view: the owner applies new fields, passing the same child widgets again, so the
// scroll position and the focus survive each new state. Owned by its parent widget; UI thread
// only.
#pragma once

#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"

#include <QMargins>
#include <QWidget>

#include <memory>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace quillon {

class OverlayActions;

class ResearchWorkspaceScaffold : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QWidget* header = nullptr;
        std::vector<QWidget*> children = {};
        std::vector<QWidget*> actions = {};
        QMargins padding = QMargins(12, 6, 12, 8);
        // Between two children of the body.
        int spacing = 0;
    };

    explicit ResearchWorkspaceScaffold(QWidget* parent = nullptr);
    explicit ResearchWorkspaceScaffold(Fields fields, QWidget* parent = nullptr);
    ~ResearchWorkspaceScaffold() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }
    QScrollArea* scrollArea() const { return _scroll; }
    OverlayActions* actionBar() const { return _actions; }

private:
    Fields _fields;
    std::unique_ptr<OverlayChildList> _header;
    QScrollArea* _scroll = nullptr;
    QWidget* _body = nullptr;
    QVBoxLayout* _bodyLayout = nullptr;
    std::unique_ptr<OverlayChildList> _children;
    OverlayActions* _actions = nullptr;
};

}  // namespace quillon
