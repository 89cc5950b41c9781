// TextFieldContextMenu: the context menu of Qt's own text fields (line edits, text edits, plain
// text edits) as a PanelMenu inside the panel. Qt's built-in menu is a top-level QMenu, which
// would activate the non-activating window and lie outside its published click regions, so the
// right click is taken before the field sees it.
//
// install() puts one application-wide event filter in place (again is a no-op); the filter lives
// as long as the application. UI thread only.
#pragma once

#include <QObject>

class QWidget;

namespace quillon {

class PanelMenu;

class TextFieldContextMenu : public QObject {
    Q_OBJECT

public:
    static void install();
    // Fills and opens the menu of `field` (a QLineEdit, QTextEdit or QPlainTextEdit) at
    // `globalPosition`; answers the menu, or null for any other widget.
    static PanelMenu* openFor(QWidget* field, QPoint globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace quillon
