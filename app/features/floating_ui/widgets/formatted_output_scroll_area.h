// The vertical scroll area of the formatted output view: as tall as its content up to a limit,
// the rest scrolls. It sizes the content itself, with one height-for-width question at the full
// width and, only when the content is taller than the room, one more at the width left beside
// the scroll bar. A resizable-widget QScrollArea instead asks at every width between the two,
// one pixel at a time, which with a column of word-wrapped texts costs a full text layout of
// every block per width, and lays the content out at both widths in turn, so everything under
// a block whose height depends on the width (a table that needs its sideways bar at one of
// them) moved and was repainted on every update.
//
// Owned by the formatted output view; the content widget belongs to the area. UI thread only.
#pragma once

#include <QScrollArea>

namespace quillon {

class FormattedOutputScrollArea : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kNoLimit = QWIDGETSIZE_MAX;

    explicit FormattedOutputScrollArea(QWidget* parent = nullptr);

    // Takes ownership of `content`, whose height should follow its width.
    void setContent(QWidget* content);
    void setMaximumContentHeight(int maximum);
    // Sizes the content for its current height-for-width now, rather than on its next layout
    // request.
    void contentChanged();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int contentHeightFor(int width) const;
    void fitContent();

    int _max = kNoLimit;
    bool _fitting = false;
};

}  // namespace quillon
