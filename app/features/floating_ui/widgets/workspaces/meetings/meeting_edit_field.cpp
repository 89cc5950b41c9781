/*
 * Shows a captioned text field, notes what the user types in `_context.edits` and sends it when
 * the user is done. The constructor makes a single-line or a multi-line editor and passes the
 * first values through `apply`. Typing reaches the edits through `setTypedText`; Return in a
 * single line, or loss of focus, leads to `save`, which starts `sendTask` if the edits grant the
 * send. `_applying` keeps text set by code in the multi-line editor from being noted as typed.
 */
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_edit_field.h"

#include "app/core/api/api_exception.h"
#include "app/core/kit/async.h"
#include "app/core/kit/json.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/meeting_notetaker/meeting_page_edits.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace quillon {

namespace {

constexpr int kCaptionGap = 4;
// Rounding of the lines' heights must not leave the last line a pixel short.
constexpr int kLineSlack = 2;
// `fitHeight` counts on the zero padding here when it adds none for a dense field; the two change
// together.
constexpr char kDenseStyle[] = "QLineEdit, QPlainTextEdit { border: none; background: transparent; padding: 0px; }";

}  // namespace

MeetingEditField::MeetingEditField(Context context, Fields fields, QWidget* parent)
    : QWidget(parent), _context(std::move(context)), _fields(std::move(fields)) {
    build();
}

MeetingEditField::~MeetingEditField() = default;

void MeetingEditField::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCaptionGap);
    _caption = new ElidedLabel(this);
    _caption->setTextRole(&TextStyles::labelMedium);
    _caption->setColorRole(&ColorScheme::onSurfaceVariant);
    layout->addWidget(_caption);
    QWidget* editor = nullptr;
    if (_fields.maxLines <= 1) {
        _line = new QLineEdit(this);
        // `textEdited` comes only from the user's edits, not from `setText`, so no `_applying`
        // check is needed; `textChanged` below fires for both.
        connect(_line, &QLineEdit::textEdited, this, [this](const QString& text) { setTypedText(text); });
        connect(_line, &QLineEdit::returnPressed, this, [this] { save(_line->text()); });
        editor = _line;
    } else {
        _text = new QPlainTextEdit(this);
        // Tab leaves the field, which saves it, instead of typing a tab.
        _text->setTabChangesFocus(true);
        connect(_text, &QPlainTextEdit::textChanged, this, [this] {
            if (!_applying) setTypedText(_text->toPlainText());
            fitHeight();
        });
        editor = _text;
    }
    editor->installEventFilter(this);
    if (_text) _text->viewport()->installEventFilter(this);
    if (_fields.dense) editor->setStyleSheet(QString::fromLatin1(kDenseStyle));
    layout->addWidget(editor);
    // With `_fields` emptied, `apply` sees the key as new and fills the editor; compared with
    // themselves the fields would show no change.
    const Fields first = _fields;
    _fields = {};
    apply(first);
}

QWidget* MeetingEditField::editor() const {
    if (_line) return _line;
    return _text;
}

QString MeetingEditField::text() const { return _line ? _line->text() : _text->toPlainText(); }

void MeetingEditField::apply(Fields fields) {
    // Both comparisons need the old fields, so they come before the move.
    const bool newKey = fields.key != _fields.key;
    const bool newInitial = fields.initialText != _fields.initialText;
    const QString initial = fields.initialText;
    _fields = std::move(fields);
    setObjectName(_fields.key);
    editor()->setObjectName(_fields.key + QStringLiteral("-field"));
    _caption->setText(_fields.caption);
    _caption->setVisible(!_fields.caption.isEmpty());
    editor()->setAccessibleName(_fields.caption.isEmpty() ? _fields.hint : _fields.caption);
    editor()->setFont((Theme::current().text().*(_fields.role)).font());
    if (_line) _line->setPlaceholderText(_fields.hint);
    if (_text) _text->setPlaceholderText(_fields.hint);
    // Another key always replaces the text. A new initial text for the same key does so only
    // without focus, so it never overwrites what the user is in the middle of typing.
    if (newKey || (newInitial && !editor()->hasFocus())) setEditorText(initial);
    fitHeight();
}

void MeetingEditField::setEditorText(const QString& text) {
    _applying = true;
    if (_line) {
        _line->setText(text);
        // A long text shows its start rather than its end.
        _line->setCursorPosition(0);
    } else {
        _text->setPlainText(text);
    }
    _applying = false;
}

// Text coming from the editor's own signals already matches and is not set again: that would move
// the cursor and clear the undo history.
void MeetingEditField::setTypedText(const QString& text) {
    if (_line && _line->text() != text) _line->setText(text);
    if (_text && _text->toPlainText() != text) {
        _applying = true;
        _text->setPlainText(text);
        _applying = false;
    }
    _context.edits->setTyped(_fields.key, text);
}

void MeetingEditField::save(const QString& text) {
    if (!_fields.save || !_context.edits->claimSend(_fields.key, text, _fields.initialText)) return;
    runDetached(sendTask(QPointer<MeetingEditField>(this), _context, _fields.key, text, _fields.save));
}

// Works on its parameters alone, copies that live as long as the coroutine, so the field may be
// destroyed while the send is under way. The copy of `save` also keeps its captures alive until it
// finishes.
QCoro::Task<> MeetingEditField::sendTask(QPointer<MeetingEditField> self, Context context, QString key, QString text,
                                         std::function<QCoro::Task<>(QString)> save) {
    QString failure;
    try {
        co_await save(text);
        co_return;
    } catch (const ApiException& e) {
        failure = toQString(e.message());
    } catch (...) {
        failure = QString::fromLatin1(kUnreadableReplyMessage);
    }
    // The typed text stays in the field and in the edits; the next loss of focus sends it again.
    context.edits->sendFailed(key, text);
    if (context.onFailure) context.onFailure(failure);
    (void)self;
}

int MeetingEditField::wrappedLineCount() const {
    // The document's own count is only its blocks until the editor has been laid out at its
    // width, which left a long text one line high behind a scroll bar; wrap it here instead.
    const double margin = _text->document()->documentMargin();
    return wrappedLineCount(_text->toPlainText(), _text->font(), _text->viewport()->width() - 2 * margin);
}

// A `limit` of 0 or less counts every line. With a limit of 5 and a first paragraph of 3 lines,
// the second is counted with a limit of 2. An empty text is still one empty paragraph.
int MeetingEditField::wrappedLineCount(const QString& text, const QFont& font, qreal width, int limit) {
    int lines = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        if (limit > 0 && lines >= limit) break;
        lines += GrowingTextField::paragraphLineCount(paragraph, font, width,
                                                      limit > 0 ? limit - lines : std::numeric_limits<int>::max());
    }
    return lines;
}

// Needs `minLines` <= `maxLines`. With bounds 2 and 6, 9 wrapped lines give 6 and a scroll bar; at
// a line spacing of 18, a document margin of 4, no contents margins and not dense, the height is
// 108 + 8 + 20 + 2 = 138.
void MeetingEditField::fitHeight() {
    if (!_text) return;
    const int needed = wrappedLineCount();
    const int lines = std::clamp(needed, _fields.minLines, _fields.maxLines);
    // The scroll bar only when the text is longer than the bound; otherwise it would take width
    // and rewrap the text it was shown for.
    _text->setVerticalScrollBarPolicy(needed > _fields.maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int lineHeight = _text->fontMetrics().lineSpacing();
    const QMargins margins = _text->contentsMargins();
    const int pad = _fields.dense ? 0 : 2 * Theme::kTextFieldPaddingY;
    const int frame = static_cast<int>(_text->document()->documentMargin() * 2) + margins.top() + margins.bottom();
    const int height = lines * lineHeight + frame + pad + kLineSlack;
    // A new height can resize the viewport, which leads back here through `eventFilter`; the
    // unchanged height then ends the round.
    if (_text->height() != height || _text->minimumHeight() != height) _text->setFixedHeight(height);
}

bool MeetingEditField::eventFilter(QObject* watched, QEvent* event) {
    const bool onEditor = watched == editor() || (_text && watched == _text->viewport());
    if (onEditor && event->type() == QEvent::MouseButtonPress && _context.onFieldTap) {
        auto tap = _context.onFieldTap;
        tap();
    }
    // A new width wraps the text anew.
    if (_text && watched == _text->viewport() && event->type() == QEvent::Resize) fitHeight();
    if (watched == editor() && event->type() == QEvent::FocusOut) {
        // Without typed text held for this key, leaving the field sends nothing.
        if (const std::optional<QString> typed = _context.edits->typed(_fields.key)) save(*typed);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillon
