// PiecesView: the marked pieces of a writing pane, word-wrapped rich text the user can select and
// copy. A streamed comparison replaces the whole text ten times a second, and a label lays that
// text out again (several times over, with a full shaping pass each) for every size it is asked
// for: with 500 words that took longer than a frame. This view builds its document once per text,
// lays it out once per width it is given, keeps the heights it measured, and sizes itself from
// cheap font measures instead of trial layouts.
//
// Owned by its parent widget; UI thread only.
#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTextDocument;

namespace quillon {

class PiecesView : public QWidget {
    Q_OBJECT

public:
    explicit PiecesView(QWidget* parent = nullptr);
    ~PiecesView() override;

    // One run of text in one format, shown as it is: nothing in it is read as mark-up.
    struct Run {
        QString text;
        QTextCharFormat format;
    };

    // Shows the runs in one paragraph. Building the document from formats costs a fraction of
    // parsing the same text as mark-up.
    void setRuns(std::vector<Run> runs);
    // Shows `html`, which must hold no user mark-up (the caller escapes every run): for text
    // whose white space the mark-up rules must fold as they do everywhere else.
    void setHtml(const QString& html);
    const QTextDocument* document() const { return _document.get(); }
    void setTextColor(const QColor& color);
    QString selectedText() const;
    void selectAll();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    // The plain text shown, for the word measures.
    void setPlain(QString plain);
    // Lays the document out at `width` unless it already is.
    void layOut(int width) const;
    int positionAt(const QPoint& point) const;
    void copySelection(bool toSelectionClipboard) const;
    // The widest word of the text in this font: the narrowest the text can wrap to.
    int longestWordWidth() const;

    std::optional<QString> _html;
    std::vector<Run> _runs;
    QString _plain;
    QColor _color;
    std::unique_ptr<QTextDocument> _document;
    QTextCursor _cursor;
    bool _selecting = false;
    // Heights measured for the text shown, by width; a scroll area asks for two or three widths.
    mutable std::vector<std::pair<int, int>> _heights;
    mutable std::optional<int> _longestWord;
    // Advances of the words measured in the current font: a streamed comparison shows mostly the
    // same words at every redraw.
    mutable QHash<QString, int> _wordWidths;
};

}  // namespace quillon
