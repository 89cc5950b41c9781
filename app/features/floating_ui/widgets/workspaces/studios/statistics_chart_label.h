// ChartLabel: the statistics workspace's chart, as wide as the results column lets it be (never
// wider than the image or kMaxWidth), its height following the image's aspect, so a wide chart
// on a narrow panel is scaled down rather than cut off at the edge. Its corners are rounded
// (kRadius). The PNG is decoded once per chart, not on every refresh of the view.
//
// Owned by its parent widget; UI thread only.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QLabel>

namespace quillon {

class ChartLabel : public QLabel {
    Q_OBJECT

public:
    static constexpr int kRadius = 8;
    static constexpr int kMaxWidth = 520;

    explicit ChartLabel(QWidget* parent = nullptr);

    // An empty chart shows nothing.
    void setChart(const QByteArray& png);

    bool hasHeightForWidth() const override { return !_image.isNull(); }
    int heightForWidth(int width) const override { return shownSize(width).height(); }
    QSize sizeHint() const override { return shownSize(kMaxWidth); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize shownSize(int width) const;
    void place();

    QByteArray _png;
    QImage _image;
};

}  // namespace quillon
