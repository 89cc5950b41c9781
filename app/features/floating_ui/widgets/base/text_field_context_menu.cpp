/*
 * Answers a context-menu event on a Qt text field with a menu of its editing commands. The event
 * filter finds the field, and openFor() reads its state, then fills a menu that later clicks on
 * the same field use again. The enabled states are those of the moment of opening.
 */
#include "app/features/floating_ui/widgets/base/text_field_context_menu.h"

#include "app/features/floating_ui/widgets/base/panel_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace quillon {

namespace {

const char* const kMenuName = "text-field-menu";

// The flags are a snapshot, while the functions hold the field by raw pointer and act on it when
// run, so they are valid only as long as the field lives.
struct FieldCommands {
    bool readOnly = false;
    bool hasSelection = false;
    bool undo = false;
    bool redo = false;
    bool empty = true;
    std::function<void()> doUndo, doRedo, cut, copy, paste, remove, selectAll;
};

// QTextEdit and QPlainTextEdit name these methods alike but share no base class that declares
// them, hence a template.
template <typename Edit>
FieldCommands documentCommands(Edit* edit) {
    FieldCommands c;
    c.readOnly = edit->isReadOnly();
    c.hasSelection = edit->textCursor().hasSelection();
    c.undo = edit->document()->isUndoAvailable();
    c.redo = edit->document()->isRedoAvailable();
    c.empty = edit->document()->isEmpty();
    c.doUndo = [edit] { edit->undo(); };
    c.doRedo = [edit] { edit->redo(); };
    c.cut = [edit] { edit->cut(); };
    c.copy = [edit] { edit->copy(); };
    c.paste = [edit] { edit->paste(); };
    // textCursor() returns a copy, but an edit made through it changes the document itself.
    c.remove = [edit] { edit->textCursor().removeSelectedText(); };
    c.selectAll = [edit] { edit->selectAll(); };
    return c;
}

// An empty answer also serves eventFilter() as the test that a widget is no text field.
std::optional<FieldCommands> commandsOf(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        FieldCommands c;
        c.readOnly = line->isReadOnly();
        // With a hidden echo, as in a password field, a selection counts as none: Cut, Copy and
        // Delete are all disabled, so this menu does not put the hidden text on the clipboard.
        c.hasSelection = line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        c.undo = line->isUndoAvailable();
        c.redo = line->isRedoAvailable();
        c.empty = line->text().isEmpty();
        c.doUndo = [line] { line->undo(); };
        c.doRedo = [line] { line->redo(); };
        c.cut = [line] { line->cut(); };
        c.copy = [line] { line->copy(); };
        c.paste = [line] { line->paste(); };
        // Without a selection del() would remove the character after the cursor; the entry is
        // enabled only with one.
        c.remove = [line] { line->del(); };
        c.selectAll = [line] { line->selectAll(); };
        return c;
    }
    if (auto* edit = qobject_cast<QTextEdit*>(field)) return documentCommands(edit);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return documentCommands(plain);
    return std::nullopt;
}

void addEntry(PanelMenu* menu, const QString& text, const char* name, bool enabled, std::function<void()> run) {
    QAction* action = menu->addEntry(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
}

}  // namespace

void TextFieldContextMenu::install() {
    static TextFieldContextMenu* filter = nullptr;
    // Without an application nothing is stored, so a later call can still install the filter.
    if (filter || !qApp) return;
    filter = new TextFieldContextMenu(qApp);
    qApp->installEventFilter(filter);
}

PanelMenu* TextFieldContextMenu::openFor(QWidget* field, QPoint globalPosition) {
    std::optional<FieldCommands> c = commandsOf(field);
    if (!c) return nullptr;
    // The field's menu from an earlier right click: with the field while closed, in the panel
    // after it has been open.
    PanelMenu* menu = nullptr;
    for (QWidget* holder : {field, PanelMenu::boundsFor(field)}) {
        for (PanelMenu* candidate : holder->findChildren<PanelMenu*>(QString::fromLatin1(kMenuName))) {
            // The panel may hold menus of the same name for other fields, so the owner decides.
            if (candidate->owner() == field) menu = candidate;
        }
    }
    if (!menu) {
        menu = new PanelMenu(field);
        menu->setObjectName(QString::fromLatin1(kMenuName));
    }
    // A menu used again still has the entries and states of its last opening.
    menu->clearEntries();
    const bool editable = !c->readOnly;
    // Only text counts: with just an image on the clipboard Paste is disabled, in a rich text edit
    // too.
    const bool pasteable = editable && !QGuiApplication::clipboard()->text().isEmpty();
    // A read-only field gets Copy and Select All alone.
    if (editable) {
        addEntry(menu, tr("Undo"), "undo", c->undo, c->doUndo);
        addEntry(menu, tr("Redo"), "redo", c->redo, c->doRedo);
        menu->addSeparator();
        addEntry(menu, tr("Cut"), "cut", c->hasSelection, c->cut);
    }
    addEntry(menu, tr("Copy"), "copy", c->hasSelection, c->copy);
    if (editable) {
        addEntry(menu, tr("Paste"), "paste", pasteable, c->paste);
        addEntry(menu, tr("Delete"), "delete", c->hasSelection, c->remove);
    }
    menu->addSeparator();
    addEntry(menu, tr("Select All"), "select-all", !c->empty, c->selectAll);
    menu->openAt(globalPosition);
    return menu;
}

bool TextFieldContextMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ContextMenu || !watched->isWidgetType()) return false;
    // The edits take the event on their viewport.
    auto* field = static_cast<QWidget*>(watched);
    // A right click in a QTextEdit arrives with its viewport as the watched widget, which is no
    // text field itself; its parent is the edit. A QLineEdit is found at the first test.
    if (!commandsOf(field) && field->parentWidget() && commandsOf(field->parentWidget())) field = field->parentWidget();
    if (!commandsOf(field)) return false;
    openFor(field, static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
}

}  // namespace quillon
