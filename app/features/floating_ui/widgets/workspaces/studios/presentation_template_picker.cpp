/*
 * Shows one card for each slide look in a grid, with a caption below for the selected look. New
 * fields pass through restyle(), which hands each card its look, selection and tap action, updates
 * the caption and then positions everything. A tap only reports the id to the owner; the highlight
 * moves when the owner applies a new selectedId. There is no QLayout: heightForWidth() tells the
 * parent the height needed and place() sets the geometry from the same helpers, so a change to one
 * has to be matched in the other.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_picker.h"

#include "app/features/documents/presentation_template_look.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_card.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillon {

namespace {

// Used by the size hint only while the widget has no width.
constexpr int kDefaultWidth = 340;

// Rounds up, so a partly filled last row counts: with 5 columns, 11 cards give (11 + 4) / 5 = 3
// rows, and no cards give 0.
int rowsOf(std::size_t cards) {
    const int count = static_cast<int>(cards);
    return (count + PresentationTemplatePicker::kColumns - 1) / PresentationTemplatePicker::kColumns;
}

}  // namespace

PresentationTemplatePicker::PresentationTemplatePicker(QWidget* parent) : PresentationTemplatePicker(Fields{}, parent) {}

PresentationTemplatePicker::PresentationTemplatePicker(Fields fields, QWidget* parent)
    : QWidget(parent), _fields(std::move(fields)) {
    // Not Fixed: a fixed policy caps the height at the size hint's, which is for one width only.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const PresentationTemplateLook& look : presentationTemplates()) {
        auto* card = new PresentationTemplateCard({.look = look}, this);
        card->setObjectName(QStringLiteral("presentation-look-") + look.id);
        _cards.push_back(card);
    }
    _caption = new ElidedLabel(QString(), kCaptionLines, this);
    _caption->setObjectName(QStringLiteral("presentation-look-caption"));
    _caption->setTextRole(&TextStyles::bodySmall);
    _caption->setColorRole(&ColorScheme::onSurfaceVariant);
    // The caption's height can change with the theme's text style, so the parent is told to ask
    // for the height again; the cards restyle through their own listeners.
    _themeListener = Theme::listen([this](const Theme&) {
        updateGeometry();
        place();
    });
    // Needs the cards and the caption to exist; it gives the cards, built with a look alone, their
    // selection and tap action.
    restyle();
}

PresentationTemplatePicker::~PresentationTemplatePicker() = default;

void PresentationTemplatePicker::apply(Fields fields) {
    _fields = std::move(fields);
    restyle();
}

QString PresentationTemplatePicker::captionText() const {
    const PresentationTemplateLook& look = presentationTemplateById(_fields.selectedId);
    return look.name + QStringLiteral(" \u2014 ") + look.description;
}

void PresentationTemplatePicker::restyle() {
    const auto& looks = presentationTemplates();
    for (std::size_t i = 0; i < _cards.size(); ++i) {
        // Pairs by index, which relies on the cards having been created in the order of this list.
        const PresentationTemplateLook& look = looks[i];
        std::function<void()> onTap;
        if (_fields.enabled) {
            // The owner's callback is read when the tap comes, so an apply in between counts.
            onTap = [this, id = look.id] {
                // Calls a copy, because the callback may apply new fields and so replace the
                // stored function while it is running.
                auto onSelected = _fields.onSelected;
                if (onSelected) onSelected(id);
            };
        }
        // While the picker is disabled the action is empty, which makes the card ignore the
        // pointer.
        _cards[i]->apply({.look = look, .selected = look.id == _fields.selectedId, .onTap = std::move(onTap)});
    }
    const QString caption = captionText();
    if (_caption->text() != caption) {
        _caption->setText(caption);
        // A new text may wrap to a different number of lines and so change the height needed.
        updateGeometry();
    }
    place();
}

int PresentationTemplatePicker::cellWidth(int width) const {
    // Takes the gaps off before dividing: 340 wide with 5 columns and gaps of 6 gives (340 - 24) /
    // 5 = 63. The floor of 1 covers widths too small for the gaps.
    return std::max(1, (width - (kColumns - 1) * kSpacing) / kColumns);
}

int PresentationTemplatePicker::cellHeight(int width) const {
    return std::max(1, static_cast<int>(std::lround(cellWidth(width) / kCellAspect)));
}

int PresentationTemplatePicker::gridHeight(int width) const {
    const int rows = rowsOf(_cards.size());
    // There is one gap fewer than rows; the max keeps an empty grid from getting a negative gap.
    return rows * cellHeight(width) + std::max(0, rows - 1) * kSpacing;
}

bool PresentationTemplatePicker::hasHeightForWidth() const { return true; }

int PresentationTemplatePicker::heightForWidth(int width) const {
    return gridHeight(width) + kCaptionGap + _caption->heightForWidth(width);
}

QSize PresentationTemplatePicker::sizeHint() const {
    const int w = width() > 0 ? width() : kDefaultWidth;
    return QSize(w, heightForWidth(w));
}

QSize PresentationTemplatePicker::minimumSizeHint() const {
    const int narrow = kColumns * 24 + (kColumns - 1) * kSpacing;
    // The height belongs to this narrow width, not to the current one.
    return QSize(narrow, heightForWidth(narrow));
}

void PresentationTemplatePicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void PresentationTemplatePicker::place() {
    const int w = width();
    const int ch = cellHeight(w);
    // Columns take their share of the width rounded each, so the grid ends at the right edge, as
    // the caption does, without one wide last column.
    const double pitch = (w + kSpacing) / static_cast<double>(kColumns);
    for (std::size_t i = 0; i < _cards.size(); ++i) {
        const int column = static_cast<int>(i) % kColumns;
        const int row = static_cast<int>(i) / kColumns;
        const int left = static_cast<int>(std::lround(column * pitch));
        // With width 340, 5 columns and gaps of 6 the pitch is 69.2: the first card spans 0 to 63,
        // the third 138 to 202, one pixel wider, and the last ends at 346 - 6 = 340.
        const int right = static_cast<int>(std::lround((column + 1) * pitch)) - kSpacing;
        _cards[i]->setGeometry(left, row * (ch + kSpacing), std::max(1, right - left), ch);
    }
    const int top = gridHeight(w) + kCaptionGap;
    _caption->setGeometry(0, top, w, _caption->heightForWidth(w));
}

}  // namespace quillon
