#include "app/features/floating_ui/widgets/formatted_output/formatted_output_style.h"

#include "app/features/floating_ui/widgets/theme/color_scheme.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHash>
#include <QPalette>
#include <QWidget>

#include <array>
#include <optional>

namespace quillon {

namespace {

constexpr double kFrameFillOpacity = 0.35;

constexpr std::array kTextGroups{QPalette::Active, QPalette::Inactive, QPalette::Disabled};
// What a style sheet's text colour and selection colours set, for labels.
constexpr std::array kTextRoles{QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Highlight,
                                QPalette::HighlightedText};

// Holds the palette each text was given and gives it again after a restyle of that text: the
// style pass that restyles a widget under a style sheet first puts back the palette the widget
// had before its previous pass, and sends the widget a style change once it is done.
class TextColours : public QObject {
public:
    static TextColours& instance() {
        static TextColours* colours = [] {
            auto* c = new TextColours;
            c->setParent(QCoreApplication::instance());
            return c;
        }();
        return *colours;
    }

    void give(QWidget* text, const QPalette& colours) {
        auto it = _given.find(text);
        if (it == _given.end()) {
            it = _given.insert(text, colours);
            text->installEventFilter(this);
            QObject::connect(text, &QObject::destroyed, this, [this](QObject* gone) { _given.remove(gone); });
        } else {
            *it = colours;
        }
        apply(text, colours);
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::StyleChange) {
            const auto it = _given.constFind(object);
            if (it != _given.constEnd()) apply(static_cast<QWidget*>(object), *it);
        }
        return false;
    }

private:
    static void apply(QWidget* text, const QPalette& colours) {
        const QPalette& current = text->palette();
        for (const auto group : kTextGroups) {
            for (const auto role : kTextRoles) {
                if (current.brush(group, role) != colours.brush(group, role)) {
                    text->setPalette(colours);
                    return;
                }
            }
        }
    }

    QHash<QObject*, QPalette> _given;
};

}  // namespace

FormattedOutputStyle FormattedOutputStyle::fromTheme(const Theme& theme) {
    const ColorScheme& c = theme.colors();
    const TextStyles& t = theme.text();
    FormattedOutputStyle style;
    style.base = t.bodySmall;
    style.heading1 = t.titleSmall.withWeight(700);
    style.heading2 = t.bodyLarge.withWeight(700);
    style.heading3 = t.bodyMedium.withWeight(600);
    style.monospaceFamily = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    // Black at 0x1F on a light surface, its light counterpart on a dark one.
    style.codeMarkBackground = StateColors::forScheme(c).inlineCodeBackground;
    style.quoteBar = c.primary;
    style.frameBorder = theme.dividerColor();
    // Every generated scheme has the lowest container; an unset one falls back to the surface.
    style.frameFill = withOpacity(c.surfaceContainerLowest.isValid() ? c.surfaceContainerLowest : c.surface,
                                  kFrameFillOpacity);
    style.tableRule = theme.dividerColor();
    style.text = c.onSurface;
    style.selection = c.primary;
    style.selectedText = c.onPrimary;
    return style;
}

const TextStyle& FormattedOutputStyle::heading(int level) const {
    return level <= 1 ? heading1 : level == 2 ? heading2 : heading3;
}

bool FormattedOutputStyle::sameFonts(const FormattedOutputStyle& other) const {
    return base == other.base && heading1 == other.heading1 && heading2 == other.heading2 &&
           heading3 == other.heading3 && monospaceFamily == other.monospaceFamily;
}

void FormattedOutputStyle::colourText(QWidget* text) const {
    if (!text) return;
    // Every text of an output takes the same colours, a few dozen of them on each frame of a fade:
    // the palette is made once for the colours and shared, which also lets the comparison with
    // a text's own palette see at once that it holds them.
    struct Made {
        QColor text, selection, selectedText;
        QPalette colours;
    };
    static std::optional<Made> made;
    if (!made || made->text != this->text || made->selection != selection || made->selectedText != selectedText) {
        // Only these roles are the text's own, so a palette an earlier style pass froze whole is
        // let go as well.
        QPalette colours;
        for (const auto group : kTextGroups) {
            for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
                colours.setColor(group, role, this->text);
            }
            colours.setColor(group, QPalette::Highlight, selection);
            colours.setColor(group, QPalette::HighlightedText, selectedText);
        }
        made = Made{this->text, selection, selectedText, colours};
    }
    TextColours::instance().give(text, made->colours);
}

QFont FormattedOutputStyle::monospaceFont() const {
    QFont font = base.font();
    font.setFamily(monospaceFamily);
    font.setStyleHint(QFont::Monospace);
    return font;
}

}  // namespace quillon
