// MeetingEditField: one editable field of the saved-meeting page (title, participants, a
// transcript line's speaker or text, the notes summary, a document's draft): an optional small
// muted caption above a one-line or multi-line text field, in the page's framed look or the
// borderless dense look of the transcript's segment fields.
//
// The field's key is its identity and its object name: a new key starts from its initial text,
// while the same key keeps what the user typed (a new initial text is taken only while the
// field has no focus). Every change is remembered in MeetingPageEdits; Enter in a one-line field
// saves the text, and so does the loss of focus once something was typed for the key. A save is
// sent only when MeetingPageEdits says the text is new; a failed save is reported through
// `onFailure` and stays pending for the next loss of focus. A press calls `onFieldTap`.
//
// Owned by its parent view; the edits outlive it. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/theme/text_styles.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QPlainTextEdit;

namespace quillon {

class ElidedLabel;
class MeetingPageEdits;

class MeetingEditField : public QWidget {
    Q_OBJECT

public:
    // What every field of one page shares.
    struct Context {
        std::shared_ptr<MeetingPageEdits> edits;
        std::function<void()> onFieldTap = {};
        // A failed save's message, for the window's notice.
        std::function<void(const QString&)> onFailure = {};
    };

    struct Fields {
        QString key;
        QString caption = {};
        QString hint = {};
        QString initialText = {};
        int minLines = 1;
        int maxLines = 1;
        // Borderless, unfilled and tight (the transcript's segment fields).
        bool dense = false;
        TextStyle TextStyles::*role = &TextStyles::bodyMedium;
        std::function<QCoro::Task<>(QString)> save = {};
    };

    MeetingEditField(Context context, Fields fields, QWidget* parent = nullptr);
    ~MeetingEditField() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    QString text() const;
    // As the user typing it (stored in the edits).
    void setTypedText(const QString& text);
    // Saves `text` when it is new (Enter and the loss of focus come here).
    void save(const QString& text);

    QWidget* editor() const;
    ElidedLabel* caption() const { return _caption; }

    // The lines `text` takes when wrapped at `width` in `font` as a multi-line field wraps it,
    // counted up to `limit` (0 for all of them).
    static int wrappedLineCount(const QString& text, const QFont& font, qreal width, int limit = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void setEditorText(const QString& text);
    void fitHeight();
    int wrappedLineCount() const;
    static QCoro::Task<> sendTask(QPointer<MeetingEditField> self, Context context, QString key, QString text,
                                  std::function<QCoro::Task<>(QString)> save);

    Context _context;
    Fields _fields;
    ElidedLabel* _caption = nullptr;
    QLineEdit* _line = nullptr;
    QPlainTextEdit* _text = nullptr;
    bool _applying = false;
};

}  // namespace quillon
