// GrowingTextField: the multi-line plain-text box of every view. Tab moves the focus on, lines
// wrap at the box's width, and the box grows with its text from a least to a most number of
// lines (which the owner may change as its form changes), then scrolls. Every press is reported
// before the box handles it, so the floating window, which never activates on its own, can ask
// the host for the keyboard first.
//
// The height follows everything it depends on: the text, the width (a new width wraps the text
// anew) and the font, which the theme's style sheet gives the box only when it is polished, after
// it was built. A line counts as the user sees it, so a long paragraph grows the box too.
//
// Owned by its parent widget. UI thread only.
#pragma once

#include <QPlainTextEdit>

#include <functional>

namespace quillon {

class GrowingTextField : public QPlainTextEdit {
    Q_OBJECT

public:
    GrowingTextField(int minLines, int maxLines, QWidget* parent = nullptr);

    void setLineRange(int minLines, int maxLines);
    int minLines() const { return _minLines; }
    int maxLines() const { return _maxLines; }
    // Runs on every press inside the box, before the box handles it.
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }

    // The lines the box's text takes at its width, counted up to `limit` (so a long paste is
    // not wrapped whole on every keystroke).
    int wrappedLineCount(int limit) const;
    // The lines one paragraph (no line feed) takes when wrapped at `width` in `font` as a box
    // wraps it at word boundaries, else anywhere, counted up to `limit`; at least one.
    static int paragraphLineCount(const QString& paragraph, const QFont& font, qreal width, int limit);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    int _minLines;
    int _maxLines;
    std::function<void()> _onTap;
};

}  // namespace quillon
