// An indeterminate progress spinner: a circular arc that turns while work is under way.
//
// It turns only while shown and while repeating animations are on (AnimationSwitch); otherwise
// it draws one fixed frame. Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace quillon {

class Spinner : public QWidget {
    Q_OBJECT

public:
    // One full turn of the arc; the arc's length breathes on a slightly different period so the
    // motion does not look mechanical.
    static constexpr int kTurnMs = 1400;
    static constexpr int kSweepCycleMs = 1333;
    static constexpr int kFrameMs = 16;

    explicit Spinner(double diameter = 16.0, double strokeWidth = 2.0, QWidget* parent = nullptr);

    void setDiameter(double diameter);
    // The diameter and stroke as given (at UI scale 1.0); the spinner draws them times the scale.
    double diameter() const { return _diameter; }
    double drawnDiameter() const;
    void setStrokeWidth(double width);
    // Without a colour the theme's primary colour is used.
    void setColor(const std::optional<QColor>& color);
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double _diameter;
    double _strokeWidth;
    std::optional<QColor> _color;
    QTimer* _timer = nullptr;
    QElapsedTimer _clock;
    ListenerHandle _themeListener;
};

}  // namespace quillon
