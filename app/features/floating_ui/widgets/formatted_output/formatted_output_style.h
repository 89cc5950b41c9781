// The colours and text styles the formatted output view draws with, taken from the window's
// theme in this one place so that the view's pieces name roles, not theme internals.
//
// A plain value built on the UI thread (fonts read the application font). colourText keeps the
// palettes it gives for as long as each text lives, UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/theme/text_styles.h"

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace quillon {

class Theme;

struct FormattedOutputStyle {
    // The base of every block: the small body style.
    TextStyle base = {};
    // Headings by level: 1 small title in bold, 2 large body in bold, 3 medium body semi-bold.
    TextStyle heading1 = {};
    TextStyle heading2 = {};
    TextStyle heading3 = {};
    // The monospace family of code blocks and code marks.
    QString monospaceFamily = {};
    // The background of a code mark: black at alpha 0x1F, whatever the brightness.
    QColor codeMarkBackground = {};
    // The left border of quotes.
    QColor quoteBar = {};
    // The framed look: border and fill.
    QColor frameBorder = {};
    QColor frameFill = {};
    // The lines between table rows.
    QColor tableRule = {};
    // The texts and their selection.
    QColor text = {};
    QColor selection = {};
    QColor selectedText = {};

    static FormattedOutputStyle fromTheme(const Theme& theme);

    const TextStyle& heading(int level) const;
    // The base style's font in the monospace family.
    QFont monospaceFont() const;
    // Whether every text is drawn in the same fonts: a change of colours alone lays nothing out
    // again.
    bool sameFonts(const FormattedOutputStyle& other) const;

    // Gives `text` (a label of the view, plain or selectable) the text and selection colours as
    // the roles of its own palette, the other roles following its parent. Under the window's
    // style sheet every polish freezes a widget's whole palette and the next one puts back the
    // palette from before it, so the colours are given again after each restyle of `text`; a
    // change of colours thus costs a palette, not a style sheet.
    void colourText(QWidget* text) const;

    bool operator==(const FormattedOutputStyle&) const = default;
};

}  // namespace quillon
