// StudioTextField: the multi-line text box of the studios (a brief, a draft). It grows with its
// text between a least and a most number of lines, which the owner may change as the form
// changes, then scrolls; it reports every press before handling it, so the floating window,
// which never activates on its own, can ask the host for the keyboard first.
//
// Owned by its parent widget. UI thread only.
#pragma once

#include <QPlainTextEdit>

#include <functional>

namespace quillon {

class StudioTextField : public QPlainTextEdit {
    Q_OBJECT

public:
    StudioTextField(int minLines, int maxLines, QWidget* parent = nullptr);

    void setLineRange(int minLines, int maxLines);
    int minLines() const { return _minLines; }
    int maxLines() const { return _maxLines; }
    // Runs on every press inside the box, before the box handles it.
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The theme's style sheet gives the box its own, larger font only when it is polished, and a
    // new width wraps the text anew: the height is fitted again then.
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    int _minLines;
    int _maxLines;
    std::function<void()> _onTap;
};

}  // namespace quillon
