// One copy of a selectable text's document, laid out at one width.
//
// A paragraph that grows long while it streams is cut into paragraphs of the document at the
// start of its last line, where a line broke at this width anyway, so it is drawn the same; the
// next delta then lays out only the lines after the cut instead of the whole paragraph. The
// cuts are no part of the text: positions "in the text" skip them, positions "in the document"
// count them, and they are joined again before the copy is laid out at another width or in
// another font.
//
// Owned by a FormattedTextLabel; UI thread only.
#pragma once

#include <QFont>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class QTextDocument;

namespace quillon {

class FormattedTextCopy {
public:
    FormattedTextCopy();
    ~FormattedTextCopy();
    FormattedTextCopy(FormattedTextCopy&&) noexcept;
    FormattedTextCopy& operator=(FormattedTextCopy&&) noexcept;

    QTextDocument& document() { return *_doc; }
    const QTextDocument& document() const { return *_doc; }

    // Removes the text and the cuts.
    void clear();
    void setFont(const QFont& font);
    // Lines break at any character rather than at word boundaries first. Qt looks for a word
    // boundary from the start of the run for every line, so a long run without one costs time
    // that grows with its square (100,000 characters without a space took seconds); breaking
    // anywhere lays it out in linear time.
    void setBreakAnywhere(bool anywhere);
    // The width laid out at, logical pixels; negative before the first layout.
    qreal width() const;
    void layOut(qreal width);
    // The height of the text at width(), whole pixels.
    int height() const;

    // Keeps the first `length` characters of the text and the cuts inside them and removes the
    // rest; answers the document position where the rest began. Part of the caller's edit.
    int keep(int length);
    // Cuts the last paragraph at the start of its last line once it is `length` long.
    void cutOpenEnd(int length);

    int textLength() const;
    int documentPosition(int textPosition) const;
    int textPosition(int documentPosition) const;
    // The text, paragraphs separated by line feeds.
    QString plainText() const;

private:
    void join();

    std::unique_ptr<QTextDocument> _doc;
    // Document positions of the paragraph separators that are cuts, ascending.
    std::vector<int> _cuts;
};

}  // namespace quillon
