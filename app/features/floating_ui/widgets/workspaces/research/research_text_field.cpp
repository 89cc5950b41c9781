/*
 * Makes a plain-text field whose fixed height follows its text: fitLines() turns the line count
 * into pixels when the field is created, after each change of its document and after each resize.
 */
#include "app/features/floating_ui/widgets/workspaces/research/research_text_field.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>

namespace quillon {

namespace {

// The count is held between the limits, so minLines must not exceed maxLines. With limits 3 and 8,
// an empty field is 3 lines high and a text of 12 lines gets the height of 8.
void fitLines(QPlainTextEdit* field, int minLines, int maxLines) {
    const int lines = std::clamp(field->document()->lineCount(), minLines, maxLines);
    const int lineHeight = field->fontMetrics().lineSpacing();
    const QMargins margins = field->contentsMargins();
    const int frame = static_cast<int>(field->document()->documentMargin() * 2) + margins.top() + margins.bottom();
    field->setFixedHeight(lines * lineHeight + frame + 2 * Theme::kTextFieldPaddingY);
}

// Wrapped lines depend on the width, which the field learns only once it is laid out.
class FittingTextField : public QPlainTextEdit {
public:
    FittingTextField(int minLines, int maxLines, QWidget* parent)
        : QPlainTextEdit(parent), _minLines(minLines), _maxLines(maxLines) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The base class lays the text out for the new width first; counting before that would use
        // the old wrapping.
        QPlainTextEdit::resizeEvent(event);
        fitLines(this, _minLines, _maxLines);
    }

private:
    int _minLines;
    int _maxLines;
};

}  // namespace

QPlainTextEdit* makeResearchTextField(const QString& key, int minLines, int maxLines, QWidget* parent) {
    auto* field = new FittingTextField(minLines, maxLines, parent);
    field->setObjectName(key);
    field->setTabChangesFocus(true);
    field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The field is the context object, so the connection ends with it.
    QObject::connect(field->document(), &QTextDocument::contentsChanged, field,
                     [field, minLines, maxLines] { fitLines(field, minLines, maxLines); });
    fitLines(field, minLines, maxLines);
    return field;
}

}  // namespace quillon
