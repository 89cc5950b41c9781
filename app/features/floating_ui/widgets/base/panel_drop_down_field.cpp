/*
 * Holds a list of labels and the index of the chosen one, and paints that label with an arrow. The
 * menu is refilled from this state each time it opens, and triggering an entry writes the index
 * back and emits the signal. The setters change the same state silently, so only a choice made in
 * the list is reported.
 */
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"

#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quillon {

PanelDropDownField::PanelDropDownField(QWidget* parent) : QWidget(parent), _menu(new PanelMenu(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The outline and arrow depend on whether the menu is open, so closing it needs a repaint even
    // when nothing was chosen.
    connect(_menu, &PanelMenu::aboutToClose, this, qOverload<>(&QWidget::update));
    // The value is drawn in the text fields' font, so it grows with the UI scale like them.
    setFont(Theme::current().text().bodyLarge.font());
    _themeListener = Theme::listen([this](const Theme& theme) {
        setFont(theme.text().bodyLarge.font());
        // The size hint is measured in this font and the theme's scale, so the parent layout has
        // to ask for it again.
        updateGeometry();
        update();
    });
}

PanelDropDownField::~PanelDropDownField() = default;

void PanelDropDownField::setOptions(const QStringList& labels) {
    _options = labels;
    if (_options.isEmpty()) {
        _current = -1;
    } else if (_current < 0 || _current >= _options.size()) {
        _current = 0;
    }
    updateGeometry();
    update();
}

void PanelDropDownField::setCurrentIndex(int index) {
    // -1 is accepted and clears the shown value. Other indexes outside the list are ignored, which
    // keeps the lookup in currentText() within bounds.
    if (index < -1 || index >= _options.size() || index == _current) return;
    _current = index;
    update();
}

QString PanelDropDownField::currentText() const { return _current >= 0 ? _options[_current] : QString(); }

void PanelDropDownField::_fillMenu() {
    _menu->clearEntries();
    for (int i = 0; i < _options.size(); ++i) {
        QAction* entry = _menu->addEntry(_options[i]);
        entry->setCheckable(true);
        entry->setChecked(i == _current);
        connect(entry, &QAction::triggered, this, [this, i] {
            // Choosing the checked entry again reports nothing. Otherwise the index is stored
            // before the signal, so a slot that reads currentIndex() sees the new value.
            if (i == _current) return;
            _current = i;
            update();
            Q_EMIT currentIndexChanged(i);
        });
    }
}

void PanelDropDownField::openMenu() {
    if (_options.isEmpty()) return;
    _fillMenu();
    _menu->setMinimumMenuWidth(width());
    _menu->openBelow(this);
    update();
}

QSize PanelDropDownField::sizeHint() const {
    int widest = 0;
    for (const QString& label : _options) widest = std::max(widest, fontMetrics().horizontalAdvance(label));
    const Theme& theme = Theme::current();
    // Two paddings are the outer edges, and the third is the gap between the longest label and the
    // arrow. The height grows past its scaled minimum when the font needs more.
    return QSize(theme.scaled(Theme::kTextFieldPaddingX) * 3 + widest + theme.scaled(kIconSize),
                 std::max(theme.scaled(kHeight), fontMetrics().height() + 2 * theme.scaled(Theme::kTextFieldPaddingY)));
}

void PanelDropDownField::paintEvent(QPaintEvent* /*event*/) {
    const Theme& theme = Theme::current();
    const ColorScheme& c = theme.colors();
    const int paddingX = theme.scaled(Theme::kTextFieldPaddingX);
    const int iconSize = theme.scaled(kIconSize);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = _menu->isOpen() || hasFocus();
    // The half-pixel inset centres a one-pixel outline on whole pixels, so it stays sharp and is
    // not cut at the widget's edge.
    Theme::paintRoundedBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Theme::kTextFieldRadius,
                           withOpacity(c.surfaceContainerHighest, Theme::kTextFieldFillOpacity),
                           active ? c.primary : c.outlineVariant);
    const int iconX = width() - paddingX - iconSize;
    // The text ends where the icon begins, so a label too long for a narrow field is elided and
    // never runs under the arrow.
    const QRect text(paddingX, 0, iconX - paddingX, height());
    painter.setPen(isEnabled() ? c.onSurface : withOpacity(c.onSurface, 0.38));
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(currentText(), Qt::ElideRight, text.width()));
    painter.drawPixmap(QPoint(iconX, (height() - iconSize) / 2),
                       Icons::pixmap(_menu->isOpen() ? Icon::expandLess : Icon::expandMore, c.onSurfaceVariant,
                                     iconSize, devicePixelRatioF()));
}

void PanelDropDownField::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    if (_menu->isOpen()) {
        _menu->close();
    } else {
        openMenu();
    }
}

void PanelDropDownField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        openMenu();
        event->accept();
        return;
    default:
        // The base class ignores keys it has no use for, so they pass on to the parent; Escape can
        // thus still reach a dialog around the field.
        QWidget::keyPressEvent(event);
    }
}

}  // namespace quillon
