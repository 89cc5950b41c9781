/*
 * Binds text inputs to ProjectField values in both directions. line() and box() make an input,
 * forward its edits to the controller and record it in `_views`; apply() walks that list and
 * writes the state's texts back.
 */
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_fields.h"

#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/workspace_frame.h"
#include "app/features/research_projects/research_projects_controller.h"

#include <QLineEdit>

namespace quillon {

ResearchProjectsFields::ResearchProjectsFields(ResearchProjectsController& controller, WorkspaceFrame& frame)
    : _controller(controller), _frame(frame) {}

QLineEdit* ResearchProjectsFields::line(ProjectField field, const QString& key, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(key);
    // textEdited fires for the user's typing but not for setText, so apply() needs no signal
    // blocker for these fields. The frame is the context object because this class is no QObject.
    QObject::connect(edit, &QLineEdit::textEdited, &_frame,
                     [this, field](const QString& text) { _controller.setField(field, text); });
    _frame.watchTaps(edit);
    _views.emplace_back(field, edit);
    return edit;
}

GrowingTextField* ResearchProjectsFields::box(ProjectField field, const QString& key, QWidget* parent, int minLines,
                                              int maxLines) {
    auto* box = new GrowingTextField(minLines, maxLines, parent);
    box->setObjectName(key);
    box->setOnTap([this] { _frame.fieldTapped(); });
    QObject::connect(box, &QPlainTextEdit::textChanged, &_frame, [this, field, box] {
        // Only the user's typing reaches the state; a text the view applied is
        // already there.
        if (box->toPlainText() != _controller.state().field(field)) _controller.setField(field, box->toPlainText());
    });
    _views.emplace_back(field, box);
    return box;
}

void ResearchProjectsFields::apply(const ResearchProjectsState& s) {
    for (const auto& [field, view] : _views) {
        const QString& text = s.field(field);
        if (auto* edit = qobject_cast<QLineEdit*>(view)) {
            // setText moves the cursor to the end, so an equal text is left alone; otherwise each
            // state change would disturb the typing.
            if (edit->text() != text) {
                edit->setText(text);
                // A text the user is not typing shows from its start.
                if (!edit->hasFocus()) edit->setCursorPosition(0);
            }
            edit->setReadOnly(s.busy);
        } else if (auto* box = qobject_cast<QPlainTextEdit*>(view)) {
            if (box->toPlainText() != text) {
                // setPlainText emits textChanged, unlike the line edit's textEdited, and would run
                // the handler from box().
                const QSignalBlocker blocker(box);
                box->setPlainText(text);
            }
            box->setReadOnly(s.busy);
        }
    }
}

}  // namespace quillon
