// KeptPasteField: a personal-apps text box that stays responsive under a paste of any length. A
// text box lays a line out whole: a line of a megabyte holds the window for seconds, one of twenty
// for minutes. So a text (pasted or set) that would make the box longer than kShownLength is kept
// aside whole, and the box shows only its start (kPreviewLength characters and an ellipsis);
// while the box shows that start untouched, the kept text is the box's whole text. Any edit of
// the box lets it go and the box's own text counts again. A paste that would make the text longer
// than kMaxLength is refused and the box keeps what it had.
//
// note() is the line to show with the box (what is kept, why a paste was refused, or nothing), in
// the words the owner gives; `onNote` runs after every change of it. Owned by its parent widget.
// UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/base/growing_text_field.h"

#include <QString>

#include <functional>

class QMimeData;

namespace quillon {

class KeptPasteField : public GrowingTextField {
    Q_OBJECT

public:
    // Lays out in a few tens of milliseconds on one line.
    static constexpr qsizetype kShownLength = 16 * 1024;
    static constexpr qsizetype kPreviewLength = 1024;
    // Above any definition the backend answers; memory stays a small multiple of it.
    static constexpr qsizetype kMaxLength = 32 * 1024 * 1024;

    // The note's words: "%1" is the kept text's length, and the most a text may have.
    struct Wording {
        QString kept;
        QString tooLong;
    };

    struct Note {
        QString text;
        bool isError = false;
        bool operator==(const Note&) const = default;
    };

    KeptPasteField(int minLines, int maxLines, Wording wording, QWidget* parent = nullptr);

    // The kept paste while the box shows its start, else the box's text.
    QString wholeText() const { return _kept.isEmpty() ? toPlainText() : _kept; }
    // Fills the box with `text` as a paste of it would, so a long text is kept aside too.
    void setWholeText(const QString& text);
    // Whether a long text is kept aside.
    bool keepsPaste() const { return !_kept.isEmpty(); }
    const Note& note() const { return _note; }
    void setOnNote(std::function<void()> onNote) { _onNote = std::move(onNote); }

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    void keep(QString text);
    void setNote(Note note);

    Wording _wording;
    QString _kept;
    // What the box shows while _kept holds the text.
    QString _preview;
    // The box is being given the preview: its change is not the user's edit.
    bool _placing = false;
    Note _note;
    std::function<void()> _onNote;
};

}  // namespace quillon
