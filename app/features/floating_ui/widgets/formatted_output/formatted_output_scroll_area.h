// The vertical scroll area of the formatted output view: as tall as its content up to a limit,
// the rest scrolls. It sizes the content itself, with one height-for-width question at the full
// width and, only when the content is taller than the room, one more at the width left beside
// the scroll bar. A resizable-widget QScrollArea instead asks at every width between the two,
// one pixel at a time, which with a column of word-wrapped texts costs a full text layout of
// every block per width, and lays the content out at both widths in turn, so everything under
// a block whose height depends on the width (a table that needs its sideways bar at one of
// them) moved and was repainted on every update.
//
// While a result streams, the content only grows, and a content that was taller than the room
// at the full width stays taller: the area then asks only at the width beside the bar, where the
// content is laid out already, instead of laying every text out at the full width and back on
// every delta (for the owner's height-for-width question too). Any other change of the content
// or of the width asks at both again.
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
    // The same, for a content that only grew since it was last sized (text appended).
    void contentGrew();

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

    // Remembers that at `width` the content was at least `height` tall; kept while it only grows.
    void noteHeight(int width, int height) const;
    bool knownTallerThan(int width, int height) const;

    int _max = kNoLimit;
    bool _fitting = false;
    struct LowerBound {
        int width = -1;
        int height = 0;
    };
    mutable LowerBound _lowerBound;
};

}  // namespace quillon
