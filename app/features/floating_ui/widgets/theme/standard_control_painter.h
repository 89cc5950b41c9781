// Paints the colour of the standard controls (push and tool buttons, text fields, scroll bars,
// sliders, spin boxes) of a themed window, so that a change of colours costs a
// palette and a repaint instead of a new style sheet.
//
// The window's own style sheet keeps only the geometry of the looks (paddings, border widths,
// fonts), with every colour transparent and no rounded corners, and is set once per UI scale.
// The colours live in a hidden set of look-alike controls, one per kind of control, styled with
// the theme's full style sheet (each with the part of it for its kind, which is all of it that
// applies): when one of the window's controls paints, its box is first drawn by the style of its
// look-alike, with the window's control's own state (size, hover, press, focus, value), and its
// text colours are copied from the look-alike's palette. So a control looks exactly as it would
// with the full style sheet on the window, and a new theme restyles only the look-alikes. A plain
// push button's text is then drawn by the painter too, from a line laid out once, in place of the
// button's own paint, which would draw the sheet's transparent bevel and lay the text out again.
//
// Process-wide, UI thread only: an event filter on the application, installed by the first
// `apply`, and one set of look-alikes per themed window, dropped with the window.
#pragma once

class QWidget;

namespace quillon {

class Theme;

class StandardControlPainter {
public:
    // The colours of `theme` for the standard controls under `root` (and any added later); `root`
    // carries the geometry style sheet of the theme's scale.
    static void apply(QWidget* root, const Theme& theme);
    // Copies the text colours of its look again, after the control changed what it looks like
    // (a new button look).
    static void refresh(QWidget* control);
};

}  // namespace quillon
