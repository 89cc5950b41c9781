// PersonalTextField: the multi-line text box of the personal apps panel (the runner's Text and
// the import dialog's definition). It grows with its text between a least and a most number of
// lines, then scrolls, and reports every press so the floating window, which never activates on
// its own, can ask the host for the keyboard first.
//
// Owned by its parent widget. UI thread only.
#pragma once

#include <QPlainTextEdit>

#include <functional>

namespace quillon {

class PersonalTextField : public QPlainTextEdit {
    Q_OBJECT

public:
    PersonalTextField(int minLines, int maxLines, QWidget* parent = nullptr);

    // Runs on every press inside the box, before the box handles it.
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    const int _minLines;
    const int _maxLines;
    std::function<void()> _onTap;
};

}  // namespace quillon
