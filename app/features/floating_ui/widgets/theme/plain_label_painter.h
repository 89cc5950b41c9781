// Paints the plain one-line QLabels of the program with their text shaped once: a QLabel lays out
// and shapes its text on every paint (QPainter::drawText(rect, flags, text) does so on each call),
// which costs as much as drawing its glyphs, while every frame of a light-dark fade repaints every
// label with only a new colour. A covered label is painted as QLabel::paintEvent paints it, the
// same frame, pen, alignment and clip, from a layout kept until its text, font, size or alignment
// change; any other label (rich or wrapped text, right-to-left text, a mnemonic, its own style
// sheet, a subclass) is left to QLabel.
//
// Process-wide, UI thread only: an event filter on the application, installed by the first
// `install`, with one kept layout per covered label, dropped with the label.
#pragma once

class QLabel;

namespace quillon {

class PlainLabelPainter {
public:
    // Starts painting the covered labels of every window; later calls do nothing.
    static void install();
    // Paints `label` (inside its paint event) as QLabel would, from its kept layout. Answers
    // false, having drawn nothing, for a label it does not cover.
    static bool paint(QLabel* label);
};

}  // namespace quillon
