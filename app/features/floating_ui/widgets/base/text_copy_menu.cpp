/*
 * Builds a menu of two entries from the caller's flags and callbacks. The flags are read once,
 * while the menu is built, so a later change of the selection does not alter it.
 */
#include "app/features/floating_ui/widgets/base/text_copy_menu.h"

#include "app/features/floating_ui/widgets/base/panel_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>

#include <utility>

namespace quillon {

namespace {

QString withShortcut(const QString& text, QKeySequence::StandardKey key) {
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    // The tab sets the shortcut apart from the label; a standard key with no binding on this
    // platform leaves the text as it is.
    return shortcut.isEmpty() ? text : text + u'\t' + shortcut;
}

}  // namespace

PanelMenu* createTextCopyMenu(QWidget* owner, TextCopyActions actions) {
    auto* menu = new PanelMenu(owner);
    QAction* copyAction =
        menu->addEntry(withShortcut(QCoreApplication::translate("TextCopyMenu", "&Copy"), QKeySequence::Copy));
    copyAction->setObjectName(QStringLiteral("copy"));
    copyAction->setEnabled(actions.canCopy);
    // Calling an empty std::function throws, so one is not connected. With the menu as context,
    // the connection ends with it.
    if (actions.copy) QObject::connect(copyAction, &QAction::triggered, menu, std::move(actions.copy));
    menu->addSeparator();
    QAction* allAction = menu->addEntry(
        withShortcut(QCoreApplication::translate("TextCopyMenu", "Select All"), QKeySequence::SelectAll));
    allAction->setObjectName(QStringLiteral("select-all"));
    allAction->setEnabled(actions.canSelectAll);
    if (actions.selectAll) QObject::connect(allAction, &QAction::triggered, menu, std::move(actions.selectAll));
    return menu;
}

}  // namespace quillon
