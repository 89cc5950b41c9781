// Draws one orb frame (orb_frame.h): halo rings, the glow's three shadows, the body's gradient
// and border, the gloss, the icon, the product badge, the busy arc and the recording pulse, in
// that order, scaled about the centre. The round layers (rings, blurred shadows, discs) are
// radial profiles filled over plain rectangles, and the body and the arc are composed in reused
// device-pixel buffers, so a frame costs no image filtering and keeps every fill on the calling
// thread. UI thread only (icon cache, buffers).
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
