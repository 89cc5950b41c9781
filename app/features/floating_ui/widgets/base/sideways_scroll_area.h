// A sideways scroll area as tall as its content: wide tables scroll left and right inside a
// column that itself scrolls up and down, so the area never scrolls vertically and takes the
// room of its content, plus the scroll bar while the content is wider than the view. The
// background stays transparent, so the panel behind shows through.
//
// Owned by its parent widget; the content widget belongs to the area. UI thread only.
#pragma once

#include <QScrollArea>

namespace quillon {

class SidewaysScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit SidewaysScrollArea(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Takes ownership of `content`, whose size hint gives the area's.
    void setContent(QWidget* content);
    QWidget* content() const { return _content; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _content = nullptr;
};

}  // namespace quillon
