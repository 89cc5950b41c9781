// The colours and text styles the formatted output view draws with, taken from the window's
// theme in this one place so that the view's pieces name roles, not theme internals.
//
// A plain value built on the UI thread (fonts read the application font).
#pragma once

#include "app/features/floating_ui/widgets/theme/text_styles.h"

#include <QColor>
#include <QFont>
#include <QString>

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

    bool operator==(const FormattedOutputStyle&) const = default;
};

}  // namespace quillon
