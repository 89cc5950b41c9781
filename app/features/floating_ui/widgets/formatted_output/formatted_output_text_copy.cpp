#include "app/features/floating_ui/widgets/formatted_output/formatted_output_text_copy.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace quillon {

FormattedTextCopy::FormattedTextCopy() : _doc(std::make_unique<QTextDocument>()) {
    _doc->setUndoRedoEnabled(false);
    _doc->setDocumentMargin(0);
    QTextOption option = _doc->defaultTextOption();
    // A word longer than the line (an address, a path) breaks rather than running off the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _doc->setDefaultTextOption(option);
}

FormattedTextCopy::~FormattedTextCopy() = default;
FormattedTextCopy::FormattedTextCopy(FormattedTextCopy&&) noexcept = default;
FormattedTextCopy& FormattedTextCopy::operator=(FormattedTextCopy&&) noexcept = default;

void FormattedTextCopy::clear() {
    _doc->clear();
    _cuts.clear();
}

void FormattedTextCopy::setFont(const QFont& font) {
    if (_doc->defaultFont() == font) return;
    join();
    _doc->setDefaultFont(font);
}

void FormattedTextCopy::setBreakAnywhere(bool anywhere) {
    QTextOption option = _doc->defaultTextOption();
    const auto mode = anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (option.wrapMode() == mode) return;
    // The cuts stand where lines broke in the old mode.
    join();
    option.setWrapMode(mode);
    _doc->setDefaultTextOption(option);
}

qreal FormattedTextCopy::width() const { return _doc->textWidth(); }

void FormattedTextCopy::layOut(qreal width) {
    if (_doc->textWidth() == width) return;
    // The cuts stand where lines broke at the old width.
    join();
    _doc->setTextWidth(width);
}

int FormattedTextCopy::height() const { return static_cast<int>(std::ceil(_doc->size().height())); }

int FormattedTextCopy::keep(int length) {
    // The cuts before the kept text stay; one right at its end goes with the rest.
    int at = length;
    std::size_t kept = 0;
    while (kept < _cuts.size() && _cuts[kept] - static_cast<int>(kept) < length) {
        ++kept;
        ++at;
    }
    _cuts.resize(kept);
    QTextCursor cursor(_doc.get());
    cursor.setPosition(std::min(at, _doc->characterCount() - 1));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return at;
}

void FormattedTextCopy::cutOpenEnd(int length) {
    if (_doc->textWidth() <= 0) return;
    const QTextBlock last = _doc->lastBlock();
    if (last.length() < length) return;
    const QTextLayout* layout = last.layout();
    if (!layout || layout->lineCount() < 2) return;
    const int at = last.position() + layout->lineAt(layout->lineCount() - 1).textStart();
    if (at <= last.position()) return;
    QTextCursor cursor(_doc.get());
    cursor.setPosition(at);
    cursor.insertBlock(last.blockFormat(), cursor.charFormat());
    _cuts.push_back(at);
}

void FormattedTextCopy::join() {
    if (_cuts.empty()) return;
    QTextCursor cursor(_doc.get());
    cursor.beginEditBlock();
    for (auto it = _cuts.rbegin(); it != _cuts.rend(); ++it) {
        cursor.setPosition(*it);
        cursor.deleteChar();
    }
    cursor.endEditBlock();
    _cuts.clear();
}

int FormattedTextCopy::textLength() const {
    return _doc->characterCount() - 1 - static_cast<int>(_cuts.size());
}

int FormattedTextCopy::documentPosition(int textPosition) const {
    int at = textPosition;
    for (std::size_t k = 0; k < _cuts.size(); ++k) {
        // A position where a cut stands is drawn at the start of the line after it.
        if (_cuts[k] - static_cast<int>(k) > textPosition) break;
        ++at;
    }
    return at;
}

int FormattedTextCopy::textPosition(int documentPosition) const {
    int before = 0;
    for (const int at : _cuts) {
        if (at >= documentPosition) break;
        ++before;
    }
    return documentPosition - before;
}

QString FormattedTextCopy::plainText() const {
    // One character per position, a cut's as a line feed.
    QString text = _doc->toPlainText();
    for (auto it = _cuts.rbegin(); it != _cuts.rend(); ++it) text.remove(*it, 1);
    return text;
}

}  // namespace quillon
