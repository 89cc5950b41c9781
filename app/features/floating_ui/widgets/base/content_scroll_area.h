// A vertical scroll area as tall as its content, between a minimum and a maximum height; past the
// maximum the content scrolls. Used for text panes and result views that grow with their text
// but must not push the action bar off the panel.
//
// Owned by its parent widget; the content widget belongs to the area. UI thread only.
#pragma once

#include <QScrollArea>

namespace quillon {

class ContentScrollArea : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kNoLimit = QWIDGETSIZE_MAX;

    explicit ContentScrollArea(QWidget* parent = nullptr);

    // Takes ownership of `content` (replacing and deleting an earlier one).
    void setContent(QWidget* content);
    QWidget* content() const { return widget(); }
    void setHeightLimits(int minimum, int maximum);
    int minimumContentHeight() const { return _min; }
    int maximumContentHeight() const { return _max; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int contentHeightFor(int width) const;

    int _min = 0;
    int _max = kNoLimit;
};

}  // namespace quillon
