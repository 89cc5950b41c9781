// A change between light and dark shown as a blend of two pictures of a view: what the window
// showed of it before the change, and the same views painted in the new theme. Stepping every
// colour through the views instead repaints every control of the window on every frame of the
// fade (a workspace with a few hundred controls cannot do that within a frame), while blending
// two pictures costs two copies of the pixels. The blend is what stepping the colours shows: a
// pixel is a mix of the colours painted there, and a linear step of the colours is the same
// linear step of the mix.
//
// It is a child of the view it covers, on top of its siblings, opaque (the views beneath paint
// nothing while it covers them) and transparent for the mouse. In turn:
//   - `begin` finds the window's pixels (a window not shown, or whose backing store is no image,
//     gives false: the caller then steps the colours) and `captureStep` copies them a band a
//     turn into the old picture (the first touch of fresh memory costs more than the copy), then
//     covers the view with it; the caller then applies the new theme beneath, which costs a
//     restyle but no repaint;
//   - `prepareStep` paints the views beneath in the new theme into the second picture, a band at
//     a time, so no frame paints the whole view;
//   - `setBlend` shows the mix, from the old picture at 0 to the new one at 1;
//   - `revealStep` gives the view back a band at a time from the bottom: each band the views
//     repaint is what the new picture shows there, and once none is left the cover hides.
// `cancel` hides it at once (the views beneath repaint whole); a resize of the view cancels, as
// the pictures are of the old size. A `begin` while covering starts
// from the blend on screen and is captured at once. What changes in the views beneath while they
// are covered shows when they are given back.
//
// UI thread only.
#pragma once

#include <QImage>
#include <QWidget>

namespace quillon {

class ThemeCrossFade : public QWidget {
public:
    explicit ThemeCrossFade(QWidget* view);

    bool begin();
    // Copies the next band of the window's pixels; true once the view is covered.
    bool captureStep();
    // Paints the next band of the new picture; true once the whole picture is painted.
    bool prepareStep();
    void setBlend(double t);
    // Gives the next band back to the views; true once nothing is covered.
    bool revealStep();
    void cancel();

    // Whether a change is under way: from `begin` until the last band is given back or `cancel`.
    bool active() const { return _capturing || _covering; }
    // Whether the view is covered (from the last band captured until the last band is given back).
    bool covering() const { return _covering; }
    bool prepared() const { return _covering && _preparedRows >= _rows; }
    double blend() const { return _blend; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pixels of the window's backing store, if they can be read, and where the view lies in
    // them (`_area`).
    const QImage* windowPixels();

    QRect _area;
    int _capturedRows = 0;
    bool _capturing = false;
    // Rows of device pixels, of the whole view, painted into the new picture so far.
    int _preparedRows = 0;
    int _rows = 0;
    // Rows given back so far, from the bottom.
    int _revealedRows = 0;
    int _bandRows = 0;
    int _revealRows = 0;
    double _ratio = 1.0;
    double _blend = 0.0;
    bool _covering = false;
    // While the new picture is painted this draws nothing into it.
    bool _painting = false;
    QImage _from;
    QImage _to;
};

}  // namespace quillon
