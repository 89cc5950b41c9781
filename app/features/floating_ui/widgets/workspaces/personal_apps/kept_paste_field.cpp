/*
 * Takes text into the box by two ways, a paste and setWholeText, and both measure it against
 * kShownLength first. A short text goes into the box as it is; a longer one goes to keep(), which
 * stores it whole and places a cut preview. A listener on the document then watches for the box to
 * differ from that preview and lets the stored text go, with _placing holding it off while keep()
 * writes.
 */
#include "app/features/floating_ui/widgets/workspaces/personal_apps/kept_paste_field.h"

#include <QLocale>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace quillon {

namespace {

QString count(qsizetype n) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(n); }

}  // namespace

KeptPasteField::KeptPasteField(int minLines, int maxLines, Wording wording, QWidget* parent)
    : GrowingTextField(minLines, maxLines, parent), _wording(std::move(wording)) {
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        // The user changed the start shown: from now on the box holds the text.
        if (_placing || _kept.isEmpty() || toPlainText() == _preview) return;
        _kept.clear();
        _preview.clear();
        setNote({});
    });
}

void KeptPasteField::setWholeText(const QString& text) {
    if (text.size() > kShownLength) {
        keep(text);
        return;
    }
    // Emptied before the box is filled, so the listener finds nothing kept and returns at once.
    _kept.clear();
    _preview.clear();
    setPlainText(text);
    setNote({});
}

void KeptPasteField::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) {
        GrowingTextField::insertFromMimeData(source);
        return;
    }
    const QString pasted = source->text();
    const QTextCursor cursor = textCursor();
    // Over a kept paste a paste replaces it whole; else it lands where the cursor stands.
    const qsizetype start = _kept.isEmpty() ? cursor.selectionStart() : 0;
    const qsizetype end = _kept.isEmpty() ? cursor.selectionEnd() : _kept.size();
    // A QTextDocument counts its closing paragraph separator too, hence the minus one. With 16000
    // characters in the box, 100 selected and 600 pasted, the length is 16500, above 16384, so the
    // result is kept aside.
    const qsizetype current = _kept.isEmpty() ? document()->characterCount() - 1 : _kept.size();
    const qsizetype length = current - (end - start) + pasted.size();
    if (length <= kShownLength) {
        if (_kept.isEmpty()) {
            GrowingTextField::insertFromMimeData(source);
        } else {
            setWholeText(pasted);
        }
        return;
    }
    if (length > kMaxLength) {
        setNote({.text = _wording.tooLong.arg(count(kMaxLength)), .isError = true});
        return;
    }
    const QString whole = wholeText();
    keep(whole.left(start) + pasted + whole.mid(end));
}

void KeptPasteField::keep(QString text) {
    // Needs at least kPreviewLength characters for at(); both callers come here only above
    // kShownLength.
    qsizetype shown = kPreviewLength;
    // Never half a surrogate pair at the cut.
    if (text.at(shown - 1).isHighSurrogate()) --shown;
    _preview = text.left(shown) + QChar(0x2026);
    _kept = std::move(text);
    _placing = true;
    setPlainText(_preview);
    _placing = false;
    moveCursor(QTextCursor::Start);
    setNote({.text = _wording.kept.arg(count(_kept.size()))});
}

void KeptPasteField::setNote(Note note) {
    if (note == _note) return;
    _note = std::move(note);
    if (_onNote) {
        // Runs a copy, so a callback that sets a new one does not destroy itself midway.
        auto onNote = _onNote;
        onNote();
    }
}

}  // namespace quillon
