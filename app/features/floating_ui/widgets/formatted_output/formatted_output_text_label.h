// One selectable text of the formatted output view: a heading, a paragraph, a list item, a code
// block or a quote, drawn from a document of its own that it fills run by run (never from mark-up,
// so nothing in a backend text can be read as a tag, an entity or an anchor).
//
// It is a widget of its own rather than a rich-text QLabel because of what streaming costs. A
// label lays its whole text out again at every height question (twice: at the width asked, then
// back at its own) and at every paint after a resize, so an open block that grows by a few words
// per delta cost its whole length several times on every delta. Here each copy of the document
// is laid out at one width and only again when that width changes: one copy at the label's own
// width, which is drawn, and a spare one at the other width last asked (the width beside a
// scroll bar, while the area decides whether it needs one), so that switching between the two
// costs no layout. A text that shares its beginning with the one shown keeps that beginning in
// both copies and only the rest is replaced, so a copy lays out again only the paragraph that
// changed (and a long streamed paragraph only its last lines, see FormattedTextCopy), and only
// the lines from the first changed one down are painted again.
//
// Selection is by mouse (press and drag, double click for a word, triple click for the paragraph,
// shift click to extend), copied with the standard shortcut or the context menu; one label in
// the application holds a selection at a time, so a selection never spans two blocks. Links are
// underlined text, never anchors.
//
// Owned by a block view; UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_style.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_text_copy.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QTextCursor;
class QTextDocument;

namespace quillon {

class PanelMenu;

class FormattedTextLabel : public QWidget {
    Q_OBJECT

public:
    explicit FormattedTextLabel(QWidget* parent = nullptr);
    ~FormattedTextLabel() override;

    // Shows `spans` in `style`, in the label's font. With `mayAppend`, what the spans have in
    // common with the ones shown (equal runs, then the shared start of a run of the same mark)
    // stays as it is and only the rest is drawn anew; otherwise everything is.
    void showSpans(const InlineSpans& spans, const FormattedOutputStyle& style, bool mayAppend);
    // Shows `text` verbatim, one paragraph per line, lines `lineHeightPercent` tall; with
    // `mayAppend`, as showSpans keeps the start the texts share.
    void showVerbatim(const QString& text, int lineHeightPercent, bool mayAppend);
    // Takes `style`, which differs from the one shown in its colours alone: the runs keep their
    // places and layout, and only the background of code marks (part of the document) is set
    // again. The text colours come from the palette (see FormattedOutputStyle::colourText).
    void recolour(const FormattedOutputStyle& style);

    // The document drawn; a streamed paragraph may stand in it in several pieces.
    const QTextDocument* document() const;
    // The text shown, paragraphs separated by line feeds.
    QString plainText() const;
    // Length at which a streamed open paragraph is cut at its last line.
    static constexpr int kCutLength = 320;

    // The selection, in positions of plainText(); an empty range clears it.
    void setSelection(int start, int length);
    bool hasSelectedText() const { return _anchor != _position; }
    QString selectedText() const;
    void selectAll();
    void clearSelection();
    // Puts the selected text on the clipboard; nothing when nothing is selected.
    void copy() const;

    // The menu the context menu event shows: copy and select all. The caller owns it.
    PanelMenu* createContextMenu();

    // Width the size hint is measured at, logical pixels; the real width comes from the layout.
    static constexpr int kNominalWidth = 360;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Shown { nothing, spans, verbatim };

    // Whether the text shown holds a run too long to wrap at word boundaries in bounded time.
    bool hasLongUnbrokenRun() const;
    // Every copy breaks its lines as that run asks.
    void fitBreaks();

    // Keeps the first `kept` characters of every copy that holds the text, then `append`s at
    // the end; answers the drawn copy's document position where the change began.
    int editCopies(int kept, const std::function<void(QTextCursor&)>& append);
    // Fills `copy` with the text shown, from nothing.
    void fill(FormattedTextCopy& copy) const;
    // Draws the text shown from nothing, with no selection.
    void showAnew();
    // After the text changed from document position `from` of the drawn copy on: ask the layout
    // again and paint from the line before the one that holds `from`.
    void changedFrom(int from);
    void cutOpenEnds();
    // The copy laid out at `width`; the drawn one at the label's own width.
    FormattedTextCopy& copyAt(int width) const;
    FormattedTextCopy& drawn() const;
    int positionAt(const QPointF& point) const;
    void select(int anchor, int position);
    QTextCursor selectionCursor() const;

    // [0] is drawn, [1] is the spare, holding the text only while `_spare`.
    mutable std::array<FormattedTextCopy, 2> _copies;
    mutable bool _spare = false;
    Shown _shown = Shown::nothing;
    InlineSpans _spans;
    FormattedOutputStyle _style;
    QString _verbatim;
    int _lineHeightPercent = 100;

    int _anchor = 0;
    int _position = 0;
    bool _dragging = false;
    // A press soon after a double click, near it, selects the paragraph.
    QElapsedTimer _sinceDoubleClick;
    QPoint _doubleClickAt;
};

}  // namespace quillon
