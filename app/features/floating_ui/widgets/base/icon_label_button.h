// A push button in the theme's looks that draws its icon and label itself, with one icon-to-label
// gap (6 pixels at UI scale 1.0, growing with the scale) whatever the style's own spacing, so
// every button with an icon spaces it alike. The label is cut with an ellipsis when the button is
// given less than its width; text(), icon() and iconSize() keep their usual meaning.
//
// Owned by its parent widget; UI thread only.
#pragma once

#include <QPushButton>

namespace quillon {

class IconLabelButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr int kIconGap = 6;

    explicit IconLabelButton(QWidget* parent = nullptr);
    explicit IconLabelButton(const QString& text, QWidget* parent = nullptr);

    // The gap between icon and label at the current UI scale.
    static int iconGap();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize contentSize() const;
    QSize around(QSize content) const;
};

}  // namespace quillon
