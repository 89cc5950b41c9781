// The "Copy" / "Select All" menu of the selectable texts that are not text fields (formatted
// output, the writing preview's compared texts): a PanelMenu inside the panel, since a top-level
// menu would activate the non-activating window.
//
// UI thread only. The menu is a child of `owner`; whoever opens it owns it (a context menu is
// deleted once it closes).
#pragma once

#include <functional>

class QWidget;

namespace quillon {

class PanelMenu;

struct TextCopyActions {
    bool canCopy = false;
    bool canSelectAll = false;
    std::function<void()> copy;
    std::function<void()> selectAll;
};

// The menu with the entries "copy" and "select-all" (object names), each enabled as `actions`
// says.
PanelMenu* createTextCopyMenu(QWidget* owner, TextCopyActions actions);

}  // namespace quillon
