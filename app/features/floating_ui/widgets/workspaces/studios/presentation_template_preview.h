// PresentationTemplatePreview: the miniature slide of one slide look in the look picker. It draws
// on a design canvas of 120 × 68 units filled with the look's background, stretched
// non-uniformly over the whole widget and clipped to rounded corners; the look's layout id
// chooses the drawing (a side strip, a split block, bands, bars, dots, mini cards or a big slide
// number), an unknown id the default one.
//
// Stateless view: the owner applies another look. Owned by its parent widget; UI thread only.
#pragma once

#include "app/features/documents/presentation_template_look.h"

#include <QWidget>

class QPainter;

namespace quillon {

class PresentationTemplatePreview : public QWidget {
    Q_OBJECT

public:
    static constexpr double kCanvasWidth = 120.0;
    static constexpr double kCanvasHeight = 68.0;
    static constexpr double kClipRadius = 4.0;

    explicit PresentationTemplatePreview(QWidget* parent = nullptr);
    PresentationTemplatePreview(const PresentationTemplateLook& look, QWidget* parent = nullptr);

    void setLook(const PresentationTemplateLook& look);
    const PresentationTemplateLook& look() const { return _look; }

    // The look's miniature over `area` (the canvas stretched to it), clipped to its corners.
    static void paintLook(QPainter& painter, const QRectF& area, const PresentationTemplateLook& look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PresentationTemplateLook _look;
};

}  // namespace quillon
