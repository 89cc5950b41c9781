/*
 * Shows the chosen option in a head row that unfolds into a searchable list of options. The state
 * is the owner's fields plus an open flag and the query; taps, typing, new fields and theme
 * changes alter it or leave it alone, then run refresh(), which brings the child widgets into line
 * with it. Picking an option closes the list and reports the id, while the selection itself
 * changes when the owner applies new fields. The helper widgets let the mouse through to the
 * tappable row that holds them.
 */
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"

#include "app/core/kit/text.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/tap_surface.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace quillon {

namespace {

// Paddings and gaps go to the layouts as they are; the badge and icon sizes are the ones passed
// through the theme's scale.
constexpr int kHeadPaddingX = 10;
constexpr int kHeadPaddingY = 8;
constexpr int kRowPaddingX = 10;
constexpr int kRowPaddingY = 7;
constexpr int kBadgeGap = 10;
constexpr int kArrowSize = 20;
// A disabled picker's head row is drawn at the opacity of disabled content, so it reads as one
// that cannot be opened.
constexpr double kDisabledOpacity = 0.38;

// The 32 × 32 badge of an option: primary container when selected, else the highest surface
// container with a muted icon.
class PickerBadge : public QWidget {
public:
    explicit PickerBadge(QWidget* parent) : QWidget(parent) {
        // Clicks and hovering pass through to the row beneath, so the badge does not leave a dead
        // spot in it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        set(_icon, _selected);
    }
    // `dimmed`: the picker is disabled.
    void set(Icon icon, bool selected, bool dimmed = false) {
        // There is no early return for equal values: a theme change calls this with the same icon,
        // and the size must still be worked out again from the new scale.
        _icon = icon;
        _selected = selected;
        _dimmed = dimmed;
        const int side = Theme::current().scaled(MiniAppPicker::kBadgeSize);
        setFixedSize(side, side);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& c = Theme::current().colors();
        QPainter painter(this);
        // Set before anything is drawn, so box and icon fade together.
        if (_dimmed) painter.setOpacity(kDisabledOpacity);
        Theme::paintRoundedBox(painter, QRectF(rect()), MiniAppPicker::kBadgeRadius,
                               _selected ? c.primaryContainer : c.surfaceContainerHighest, Qt::transparent);
        const int side = Theme::current().scaled(MiniAppPicker::kBadgeIconSize);
        const QPixmap pixmap =
            Icons::pixmap(_icon, _selected ? c.onPrimaryContainer : c.onSurfaceVariant, side, devicePixelRatioF());
        // Centres the icon with fractions kept: an 18-pixel icon in a 32-pixel badge would start
        // at 7, a 19-pixel one at 6.5.
        painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0), pixmap);
    }

private:
    Icon _icon = Icon::biotechOutlined;
    bool _selected = false;
    bool _dimmed = false;
};

// An icon drawn in a theme role; repaints with the theme.
class RoleIcon : public QWidget {
public:
    // The role is a pointer to a colour member, not a colour. It is looked up in the current
    // scheme on each paint, so a new theme needs a repaint and no new value here.
    RoleIcon(int size, QColor ColorScheme::*role, QWidget* parent) : QWidget(parent), _size(size), _role(role) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        rescale();
    }
    void setIcon(Icon icon) {
        if (icon == _icon) return;
        _icon = icon;
        update();
    }
    void setDimmed(bool dimmed) {
        if (dimmed == _dimmed) return;
        _dimmed = dimmed;
        update();
    }
    // The icon grows with the UI scale.
    void rescale() {
        // Scales from the stored base size, not from the present width, so repeated calls do not
        // add up.
        const int side = Theme::current().scaled(_size);
        setFixedSize(side, side);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (_dimmed) painter.setOpacity(kDisabledOpacity);
        // The widget is a square of the scaled icon size, so its width serves as the pixmap size.
        painter.drawPixmap(0, 0, Icons::pixmap(_icon, Theme::current().colors().*_role, width(), devicePixelRatioF()));
    }

private:
    bool _dimmed = false;
    int _size;
    QColor ColorScheme::*_role;
    Icon _icon = Icon::keyboardArrowDown;
};

// A full-width area that runs an action on a click released inside it, with hover and press
// layers; with no action it takes no taps.
class Tappable : public TapSurface {
public:
    explicit Tappable(QWidget* parent) : TapSurface(parent) {}

    // Without a fill the row paints no background and the picker's own surface shows through.
    void setFill(std::optional<QColor> fill) {
        _fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (_fill) painter.fillRect(rect(), *_fill);
        // The layer is translucent and goes over the fill, so a selected row keeps its tint under
        // it. A press outranks hovering: 0.10 is used while both hold.
        if (isTappable() && (pressed() || hovered())) {
            painter.fillRect(rect(), withOpacity(Theme::current().colors().onSurface, pressed() ? 0.10 : 0.05));
        }
    }

private:
    std::optional<QColor> _fill;
};

// One option of the open list: badge, label over description, and a check mark when selected.
class PickerOptionRow : public Tappable {
public:
    // Builds the widgets empty; set() must run before the row has an id, texts or an action.
    explicit PickerOptionRow(QWidget* parent) : Tappable(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kRowPaddingX, kRowPaddingY, kRowPaddingX, kRowPaddingY);
        row->setSpacing(kBadgeGap);
        _badge = new PickerBadge(this);
        row->addWidget(_badge, 0, Qt::AlignVCenter);
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        _label = new ElidedLabel(QString(), 1, this);
        _label->setTextRole(&TextStyles::labelLarge);
        _description = new ElidedLabel(QString(), 2, this);
        _description->setTextRole(&TextStyles::bodySmall);
        _description->setColorRole(&ColorScheme::onSurfaceVariant);
        // Both labels let the mouse through, otherwise the row would miss clicks and hovering over
        // its text.
        for (QWidget* w : {static_cast<QWidget*>(_label), static_cast<QWidget*>(_description)}) {
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // Centred beside the badge, also without a description.
        column->addStretch(1);
        column->addWidget(_label);
        column->addWidget(_description);
        column->addStretch(1);
        row->addLayout(column, 1);
        _check = new RoleIcon(MiniAppPicker::kCheckIconSize, &ColorScheme::primary, this);
        _check->setIcon(Icon::check);
        row->addWidget(_check, 0, Qt::AlignVCenter);
    }

    // Rows are reused for whatever option now stands at their position, so this overwrites the id,
    // object name, texts, marks and action together. A value left out here would linger from the
    // previous option.
    void set(const MiniAppOption& option, bool selected, std::function<void()> onTap) {
        _id = option.id;
        _selected = selected;
        setObjectName(QStringLiteral("mini-app-option-") + option.id);
        _badge->set(option.icon, selected);
        _label->setText(option.label);
        _description->setText(option.description);
        // A hidden widget takes no room in the layout, so a lone label is centred between the two
        // stretches.
        _description->setVisible(!option.description.isEmpty());
        _check->setVisible(selected);
        setOnTap(std::move(onTap));
        restyle();
    }
    // The tint is stored as a finished colour, unlike the icon roles, so it has to be worked out
    // again after a theme change; refresh() does that through set().
    void restyle() {
        setFill(_selected ? std::optional<QColor>(withOpacity(Theme::current().colors().primaryContainer,
                                                              MiniAppPicker::kSelectedRowOpacity))
                          : std::nullopt);
    }
    const QString& id() const { return _id; }
    bool selected() const { return _selected; }

private:
    QString _id;
    bool _selected = false;
    PickerBadge* _badge = nullptr;
    ElidedLabel* _label = nullptr;
    ElidedLabel* _description = nullptr;
    RoleIcon* _check = nullptr;
};

// The divider between the head and the search field.
class PickerDivider : public QWidget {
public:
    explicit PickerDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(Theme::current().colors().outlineVariant, MiniAppPicker::kDividerOpacity));
    }
};

}  // namespace

MiniAppPicker::MiniAppPicker(QWidget* parent) : MiniAppPicker(Fields{}, parent) {}

// Builds the whole widget tree first and applies the fields last, because refresh() uses the
// children without null checks.
MiniAppPicker::MiniAppPicker(Fields fields, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _column = new QVBoxLayout(this);
    // Inside the 1-pixel border.
    _column->setContentsMargins(1, 1, 1, 1);
    _column->setSpacing(0);

    // The tap action is not set here; refresh() gives or removes it according to the enabled
    // field.
    auto* head = new Tappable(this);
    head->setObjectName(QStringLiteral("mini-app-head"));
    _head = head;
    auto* headRow = new QHBoxLayout(_head);
    headRow->setContentsMargins(kHeadPaddingX, kHeadPaddingY, kHeadPaddingX, kHeadPaddingY);
    headRow->setSpacing(kBadgeGap);
    _headBadge = new PickerBadge(_head);
    headRow->addWidget(_headBadge, 0, Qt::AlignVCenter);
    auto* headText = new QVBoxLayout;
    headText->setContentsMargins(0, 0, 0, 0);
    headText->setSpacing(0);
    _headLabel = new ElidedLabel(QString(), 1, _head);
    _headLabel->setTextRole(&TextStyles::labelLarge);
    _headSubtitle = new ElidedLabel(QString(), 1, _head);
    _headSubtitle->setTextRole(&TextStyles::bodySmall);
    _headSubtitle->setColorRole(&ColorScheme::onSurfaceVariant);
    for (QWidget* w : {static_cast<QWidget*>(_headLabel), static_cast<QWidget*>(_headSubtitle)}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    headText->addWidget(_headLabel);
    headText->addWidget(_headSubtitle);
    headRow->addLayout(headText, 1);
    _arrow = new RoleIcon(kArrowSize, &ColorScheme::onSurfaceVariant, _head);
    headRow->addWidget(_arrow, 0, Qt::AlignVCenter);
    _column->addWidget(_head);

    _divider = new PickerDivider(this);
    _column->addWidget(_divider);

    _searchBox = new QWidget(this);
    auto* searchRow = new QVBoxLayout(_searchBox);
    searchRow->setContentsMargins(kHeadPaddingX, kHeadPaddingY, kHeadPaddingX, 4);
    _search = new QLineEdit(_searchBox);
    _search->setObjectName(QStringLiteral("mini-app-search"));
    _search->setPlaceholderText(QStringLiteral("Search tools"));
    _search->setClearButtonEnabled(false);
    _searchIcon = new QAction(_search);
    _search->addAction(_searchIcon, QLineEdit::LeadingPosition);
    // textEdited reports typing by the user but not setText() or clear(), so the picker can write
    // to the field without coming back into onQueryEdited().
    connect(_search, &QLineEdit::textEdited, this, &MiniAppPicker::onQueryEdited);
    searchRow->addWidget(_search);
    _column->addWidget(_searchBox);

    _rowsBox = new QWidget(this);
    _rowsLayout = new QVBoxLayout(_rowsBox);
    // Room under the last row, so a tinted row never reaches the rounded corners.
    _rowsLayout->setContentsMargins(0, 0, 0, 6);
    _rowsLayout->setSpacing(0);
    _noMatch = new ElidedLabel(QString(), ElidedLabel::kUnlimitedLines, _rowsBox);
    _noMatch->setObjectName(QStringLiteral("mini-app-no-match"));
    _noMatch->setTextRole(&TextStyles::bodySmall);
    _noMatch->setColorRole(&ColorScheme::onSurfaceVariant);
    _noMatch->setContentsMargins(kRowPaddingX + 2, 6, kRowPaddingX, 10);
    // Stays the last item of the layout: option rows are inserted ahead of it.
    _rowsLayout->addWidget(_noMatch);
    _column->addWidget(_rowsBox);

    _themeListener = Theme::listen([this](const Theme&) { refresh(); });
    apply(std::move(fields));
}

MiniAppPicker::~MiniAppPicker() = default;

// The open flag and the query are kept, so an owner can update the options while the user is
// searching. An empty key leaves the previous object name in place.
void MiniAppPicker::apply(Fields fields) {
    _fields = std::move(fields);
    if (!_fields.key.isEmpty()) setObjectName(_fields.key);
    refresh();
}

// An unknown id falls back to the first option, and an empty list gives null. The pointer leads
// into the given vector and lasts no longer than its elements do.
const MiniAppOption* MiniAppPicker::selectedOption(const std::vector<MiniAppOption>& options,
                                                   const QString& selectedId) {
    for (const auto& option : options) {
        if (option.id == selectedId) return &option;
    }
    return options.empty() ? nullptr : &options.front();
}

// Keeps the order of the options and returns pointers into the given vector, not copies. The query
// is trimmed and lower-cased: " Polish " becomes "polish" and matches a label "Polish text". A
// query of white space alone matches everything.
std::vector<const MiniAppOption*> MiniAppPicker::filteredOptions(const std::vector<MiniAppOption>& options,
                                                                const QString& query) {
    const QString needle = trimWhiteSpace(query).toLower();
    std::vector<const MiniAppOption*> result;
    for (const auto& option : options) {
        if (needle.isEmpty() || option.label.toLower().contains(needle) ||
            option.description.toLower().contains(needle) || option.id.toLower().contains(needle)) {
            result.push_back(&option);
        }
    }
    return result;
}

// Closing drops the query, so the list opens unfiltered the next time.
void MiniAppPicker::toggle() {
    if (!_fields.enabled) return;
    _open = !_open;
    if (!_open) {
        _query.clear();
        _search->clear();
    }
    refresh();
}

// Does not touch the selected id in the fields. The head and the row marks keep showing the old
// choice until the owner applies fields with the new one.
void MiniAppPicker::choose(const QString& id) {
    if (!_fields.enabled) return;
    _open = false;
    _query.clear();
    _search->clear();
    refresh();
    // The owner usually applies new fields from inside the callback: call a copy.
    auto onSelected = _fields.onSelected;
    if (onSelected) onSelected(id);
}

// The text is stored as typed and trimmed just for matching. Storing it trimmed would make
// refresh() write it back and take away a space while the user is still typing.
void MiniAppPicker::onQueryEdited(const QString& text) {
    if (!_fields.enabled) return;
    _query = text;
    refresh();
}

// The one place where state becomes visible. It reads the fields, the open flag and the query and
// changes none of them, so it can be run again at any time.
void MiniAppPicker::refresh() {
    const ColorScheme& c = Theme::current().colors();
    const MiniAppOption* chosen = selectedOption(_fields.options, _fields.selectedId);

    const bool dimmed = !_fields.enabled;
    // The head badge has the selected colours even when there is no option; the default icon then
    // stands in.
    static_cast<PickerBadge*>(_headBadge)->set(chosen ? chosen->icon : Icon::biotechOutlined, true, dimmed);
    _headLabel->setText(chosen ? chosen->label : QString());
    _headLabel->setColor(dimmed ? std::optional<QColor>(withOpacity(c.onSurface, kDisabledOpacity)) : std::nullopt);
    _headSubtitle->setColorRole(&ColorScheme::onSurfaceVariant, dimmed ? kDisabledOpacity : 1.0);
    QString subtitle;
    // An open list wins over the description: the subtitle says "Choose one" until it is closed,
    // and then the description returns if there is one.
    if (_open) {
        subtitle = QStringLiteral("Choose one");
    } else if (chosen && !chosen->description.isEmpty()) {
        subtitle = chosen->description;
    } else {
        subtitle = QStringLiteral("Tap to choose");
    }
    _headSubtitle->setText(subtitle);
    static_cast<RoleIcon*>(_arrow)->setIcon(_open ? Icon::keyboardArrowUp : Icon::keyboardArrowDown);
    static_cast<RoleIcon*>(_arrow)->setDimmed(dimmed);
    static_cast<RoleIcon*>(_arrow)->rescale();
    // An empty function is what makes the head ignore taps while the picker is disabled.
    static_cast<Tappable*>(_head)->setOnTap(_fields.enabled ? std::function<void()>([this] { toggle(); })
                                                             : std::function<void()>());

    _divider->setVisible(_open);
    _searchBox->setVisible(_open);
    _rowsBox->setVisible(_open);
    _search->setEnabled(_fields.enabled);
    const int searchIcon = Theme::current().scaled(kSearchIconSize);
    _searchIcon->setIcon(Icons::icon(Icon::search, c.onSurfaceVariant, searchIcon));
    // Written just when it differs, because setText() moves the cursor to the end and clears the
    // undo history, which would disturb typing in the middle of the query.
    if (_search->text() != _query) _search->setText(_query);

    // One row per option, reused in place; only the matching ones are shown.
    while (_rows.size() > _fields.options.size()) {
        // Deleting the widget also takes it out of the layout. With five rows and three options
        // the last two go, and the first three are filled anew below.
        delete _rows.back();
        _rows.pop_back();
    }
    while (_rows.size() < _fields.options.size()) {
        auto* row = new PickerOptionRow(_rowsBox);
        // The row count is the index just behind the last row and ahead of the no-match message,
        // so layout order follows option order.
        _rowsLayout->insertWidget(static_cast<int>(_rows.size()), row);
        _rows.push_back(row);
    }
    // Must be given the same vector that the loop below walks, since the results are compared by
    // address; a copy would match nothing and hide each row.
    const auto filtered = filteredOptions(_fields.options, _query);
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        const MiniAppOption& option = _fields.options[i];
        auto* row = static_cast<PickerOptionRow*>(_rows[i]);
        // The action gets its own copy of the id, because apply() replaces the options while a
        // reference into them would still be held.
        const QString id = option.id;
        // Marks by exact id, without the fallback the head uses: with an unknown selected id the
        // head shows the first option, yet no row is marked.
        row->set(option, option.id == _fields.selectedId,
                 _fields.enabled ? std::function<void()>([this, id] { choose(id); }) : std::function<void()>());
        // Compares addresses, not ids, so two options that share an id are still filtered each on
        // its own texts.
        const bool shown = std::find(filtered.begin(), filtered.end(), &option) != filtered.end();
        row->setVisible(shown);
    }
    _noMatch->setVisible(filtered.empty());
    _noMatch->setText(QStringLiteral("No tools match \u201c") + _query + QStringLiteral("\u201d."));
    updateGeometry();
    update();
}

QStringList MiniAppPicker::shownOptionIds() const {
    QStringList ids;
    if (!_open) return ids;
    for (QWidget* row : _rows) {
        // isHidden() tells whether the row itself was hidden by the filter. isVisible() would also
        // be false whenever the window is not on screen.
        if (!row->isHidden()) ids << static_cast<PickerOptionRow*>(row)->id();
    }
    return ids;
}

// Answers for a closed picker too, since hiding the box around the rows does not mark the rows
// themselves hidden. The result is empty when no option has the selected id or the filter hides
// the marked row.
QString MiniAppPicker::markedOptionId() const {
    for (QWidget* row : _rows) {
        const auto* r = static_cast<PickerOptionRow*>(row);
        if (!row->isHidden() && r->selected()) return r->id();
    }
    return {};
}

// Finds rows the filter has hidden as well, and gives null for an unknown id. The row is reused,
// so it may stand for another option after the next refresh().
QWidget* MiniAppPicker::optionRow(const QString& id) const {
    for (QWidget* row : _rows) {
        if (static_cast<PickerOptionRow*>(row)->id() == id) return row;
    }
    return nullptr;
}

// Paints the surface and border beneath the children; the 1-pixel layout margin keeps them from
// covering the border.
void MiniAppPicker::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::current().colors();
    QPainter painter(this);
    Theme::paintRoundedBox(painter, QRectF(rect()), kRadius, c.surfaceContainerLow,
                           withOpacity(c.outlineVariant, kBorderOpacity));
}

}  // namespace quillon
