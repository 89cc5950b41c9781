// Draws one orb frame (orb_frame.h): halo rings, the glow's three shadows, the body's gradient
// and border, the gloss, the icon, the product badge, the busy arc and the recording pulse, in
// that order, scaled about the centre. The glow's blurred shadows are radial gradients with the
// profile of a blurred disc, so a frame costs no image filtering. UI thread only (icon cache).
#pragma once

#include "app/features/floating_ui/widgets/shell/orb_frame.h"

#include <QPointF>

class QPainter;

namespace quillon {

struct ColorScheme;

// Paints `frame` for an orb of diameter `size` centred at `centre`; the painter's state is kept.
void paintOrb(QPainter& painter, const OrbFrame& frame, const ColorScheme& scheme, QPointF centre, double size,
              qreal devicePixelRatio);

}  // namespace quillon
