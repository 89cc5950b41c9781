/*
 * Builds the start menu once and afterwards only refreshes the parts that depend on its fields.
 * The constructor lays out the header, the Ask strip, the selection line, two chip rows and the
 * category grid, then runs restyle and apply. apply stores the new fields and lets applyContext
 * and applyPersonalApps compare them with what is shown, so chips are rebuilt only on a real
 * change. Buttons, chips and tiles look their callback up in _fields when pressed, which is why
 * new callbacks need no rebuilding. Tile heights are computed by fitTiles whenever the grid is
 * resized or the theme changes.
 */
#include "app/features/floating_ui/widgets/shell/floating_menu.h"

#include "app/features/context_menu/context_router.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_icon_badge.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace quillon {

namespace {

constexpr int kPadding = 12;
constexpr int kSectionGap = 8;
constexpr int kChipGap = 6;
// This and the header and Ask icon sizes are values before scaling: restyle passes them through
// Theme::scaled, while the paddings and gaps above are used as they stand.
constexpr int kHeaderButtonSize = 30;
constexpr int kHeaderIconSize = 18;
constexpr int kMarkIconSize = 16;
constexpr int kAskIconSize = 18;

// The badge above the texts, so the label and the subtitle have the tile's whole width: in a
// half-width tile a badge beside them leaves too little room for a long word at any text size.
QWidget* tileContent(const AssistantCategoryInfo& info) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // An icon name that Icons does not know falls back to the biotech icon, so a tile always has a
    // badge.
    auto* badge = new OverlayIconBadge(
        {.icon = Icons::fromName(info.icon).value_or(Icon::biotechOutlined), .size = FloatingMenu::kTileIconSize});
    // The badge sizes itself at the UI scale.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(badge, 0, Qt::AlignLeft);
    column->addSpacing(FloatingMenu::kTileBadgeGap);
    // The label is limited to kTileLabelLines; the tooltip repeats it in full for the case where
    // it is cut.
    auto* label = new ElidedLabel(info.label, FloatingMenu::kTileLabelLines);
    label->setTextRole(&TextStyles::titleSmall);
    // Wraps freely, so every subtitle shows whole at every text size; the tile grows to fit.
    auto* subtitle = new ElidedLabel(info.subtitle, ElidedLabel::kUnlimitedLines);
    subtitle->setTextRole(&TextStyles::bodySmall);
    subtitle->setColorRole(&ColorScheme::onSurfaceVariant);
    column->addWidget(label);
    column->addWidget(subtitle);
    // When fitTiles makes the tile taller than its own text, to keep its shape or to match its
    // neighbour, the extra height gathers here and the texts stay directly under the badge.
    column->addStretch(1);
    return body;
}

QString tileTooltip(const AssistantCategoryInfo& info) {
    return info.label + u'\n' + QStringLiteral("What you find: ") + info.subtitle + u'\n' + info.hint;
}

// Two absent contexts count as the same. The has_value test comes first so that, past it, either
// both can be dereferenced or neither is.
bool sameContext(const std::optional<SelectionContext>& a, const std::optional<SelectionContext>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || *a == *b;
}

void clearChips(QHBoxLayout* layout, std::vector<Chip*>& chips) {
    for (Chip* chip : chips) {
        layout->removeWidget(chip);
        chip->hide();
        // A chip's own press can lead to apply and so to this call, which makes an immediate
        // delete unsafe: the chip would vanish while its handler still runs. It is hidden because
        // deleteLater waits for the event loop.
        chip->deleteLater();
    }
    chips.clear();
}

}  // namespace

// Makes the one-line preview of the captured text, or nullopt when there is no context or the text
// is only whitespace; applyContext relies on that nullopt to let a failure take the line's place.
std::optional<QString> FloatingMenu::selectionLineFor(const std::optional<SelectionContext>& context) {
    if (!context) return std::nullopt;
    const QString& text = context->text();
    qsizetype from = 0;
    while (from < text.size() && text.at(from).isSpace()) ++from;
    if (from == text.size()) return std::nullopt;
    // The limit counts characters of the source, not of the result, so the loop stays short
    // however long the capture is, and a text with much whitespace gives a shorter line.
    const qsizetype end = std::min<qsizetype>(text.size(), from + kSelectionLineChars);
    QString line;
    line.reserve(end - from);
    bool inSpace = false;
    for (qsizetype i = from; i < end; ++i) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            inSpace = true;
            continue;
        }
        // A run of whitespace is written as one space, and only once a further character follows.
        // "  Cell \n cycle " starts at index 2 and becomes "Cell cycle"; the space at the end is
        // never written.
        if (inSpace) line += u' ';
        inSpace = false;
        line += c;
    }
    return line;
}

// Without a context the router is still asked, with three empty strings, so the recommended row
// goes through the same path in both cases.
ContextDecision FloatingMenu::recommendationFor(const std::optional<SelectionContext>& context) {
    if (!context) return recommendContext(QString(), QString(), QString());
    return recommendContext(context->appKind(), context->text(), context->windowTitle());
}

// Order matters here: restyle reaches through the header buttons and _askIcon, and apply through
// the selection line, the hint and both chip rows, so both run after everything is built.
FloatingMenu::FloatingMenu(Fields fields, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, 4, kPadding, kPadding);
    column->setSpacing(kSectionGap);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    _mark = new OverlayIconBadge({.icon = Icon::biotechOutlined, .size = kMarkIconSize}, this);
    header->addWidget(_mark, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    _title = new ElidedLabel(kTitle, 1, this);
    _title->setTextRole(&TextStyles::titleMedium);
    _subtitle = new ElidedLabel(kSubtitle, 1, this);
    _subtitle->setTextRole(&TextStyles::bodySmall);
    _subtitle->setColorRole(&ColorScheme::onSurfaceVariant);
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    header->addLayout(titles, 1);
    _research = addHeaderButton(header, QStringLiteral("Research Projects"), QStringLiteral("research-workspace"),
                                &Fields::onResearchProjects);
    // The pointer to a Fields member names which callback to run, not its present value, so the
    // button follows every later apply.
    _myTools = addHeaderButton(header, QStringLiteral("My tools"), QStringLiteral("my-tools"), &Fields::onMyTools);
    _settings = addHeaderButton(header, QStringLiteral("Settings"), QString(), &Fields::onSettings);
    _close = addHeaderButton(header, QStringLiteral("Close menu"), QString(), &Fields::onClose);
    column->addLayout(header);

    // The Ask strip: a tappable card, not a text field; the palette has the field.
    auto* askBody = new QWidget;
    auto* askRow = new QHBoxLayout(askBody);
    askRow->setContentsMargins(0, 0, 0, 0);
    askRow->setSpacing(8);
    _askIcon = new QLabel(askBody);
    askRow->addWidget(_askIcon);
    _askLabel = new ElidedLabel(kAskLabel, 1, askBody);
    _askLabel->setColorRole(&ColorScheme::onSurfaceVariant);
    askRow->addWidget(_askLabel, 1);
    _ask = new OverlayCard({.child = askBody, .padding = QMargins(12, 9, 12, 9), .onTap = [this] {
                                if (_fields.onAsk) _fields.onAsk();
                            }},
                           this);
    _ask->setObjectName(QStringLiteral("ask-brindlex"));
    column->addWidget(_ask);

    // The selection line, or the failure in its place.
    _selectionLine = new ElidedLabel(QString(), 1, this);
    _selectionLine->setTextRole(&TextStyles::bodySmall);
    _selectionLine->setColorRole(&ColorScheme::onSurfaceVariant);
    column->addWidget(_selectionLine);
    _failureHint = new OverlayHint(this);
    _failureHint->hide();
    column->addWidget(_failureHint);

    // makeChipRow returns the scroll area and fills in the row widget and its layout through the
    // two references; the area stays hidden until a chip is put in it.
    _personalArea = makeChipRow(_personalRow, _personalLayout);
    _personalArea->setObjectName(QStringLiteral("personal-tools"));
    column->addWidget(_personalArea);
    _recommendedArea = makeChipRow(_recommendedRow, _recommendedLayout);
    _recommendedArea->setObjectName(QStringLiteral("recommended-tools"));
    column->addWidget(_recommendedArea);

    // The grid of categories, in the categories' own order.
    auto* gridArea = new QScrollArea(this);
    gridArea->setFrameShape(QFrame::NoFrame);
    gridArea->setWidgetResizable(true);
    gridArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridArea->viewport()->setAutoFillBackground(false);
    auto* grid = new QWidget;
    grid->setAutoFillBackground(false);
    auto* tiles = new QGridLayout(grid);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(kTileGap);
    int index = 0;
    for (const AssistantCategoryInfo& info : assistantCategories()) {
        // Copied out of the table entry so that the tap handler holds its own value and no
        // reference into the loop.
        const AssistantCategory category = info.category;
        auto* tile = new OverlayCard({.child = tileContent(info), .onTap = [this, category] {
                                           if (_fields.onCategory) _fields.onCategory(category);
                                       }});
        tile->setObjectName(QStringLiteral("category-") + QString::fromLatin1(info.name.data(),
                                                                               static_cast<qsizetype>(info.name.size())));
        // Vertically fixed because fitTiles alone decides the height; the width is left to the two
        // grid columns.
        tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        DelayedTooltip::attach(tile, tileTooltip(info), kTileTooltipDelay, kTileTooltipDuration);
        // Two tiles per row, filled from the left: index 3 lands in row 1, column 1.
        tiles->addWidget(tile, index / 2, index % 2);
        _tiles.push_back(tile);
        ++index;
    }
    // Gives spare height to a row below the last tile, so the tiles are not spread apart. With 5
    // tiles, rows 0 to 2 are used and row 3 stretches; with 6, the stretch is on row 4.
    tiles->setRowStretch(index / 2 + 1, 1);
    _grid = grid;
    // The tiles' height follows the grid's width (see eventFilter).
    grid->installEventFilter(this);
    // Comes after _grid is set and the filter installed, so a resize caused by the scroll area
    // taking the widget already reaches fitTiles.
    gridArea->setWidget(grid);
    // Repeated because setWidget has just turned the background on.
    grid->setAutoFillBackground(false);
    column->addWidget(gridArea, 1);

    // Icons are drawn in a theme colour and a scaled size, so they must be made again on each
    // theme change; the direct call below gives the buttons their first ones.
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    restyle();
    apply(std::move(fields));
}

FloatingMenu::~FloatingMenu() = default;

// Adds a button without an icon, which restyle supplies. An empty key leaves the object name
// unset, so such a button cannot be looked up by key through headerButton.
QToolButton* FloatingMenu::addHeaderButton(QHBoxLayout* row, const QString& tooltip, const QString& key,
                                           std::function<void()> Fields::*action) {
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    // A click on the header does not take the keyboard focus from the widget that has it.
    button->setFocusPolicy(Qt::NoFocus);
    if (!key.isEmpty()) button->setObjectName(key);
    button->setAccessibleName(tooltip);
    DelayedTooltip::attach(button, tooltip);
    connect(button, &QToolButton::clicked, this, [this, action] {
        // Copied: the action may replace this menu's fields.
        const auto run = _fields.*action;
        if (run) run();
    });
    row->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

QScrollArea* FloatingMenu::makeChipRow(QWidget*& row, QHBoxLayout*& chips) {
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setFixedHeight(kChipRowHeight);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row is stretched to at least the viewport's width, so few chips sit at the left with the
    // stretch behind them; when the chips need more, the row grows past the viewport and can be
    // scrolled.
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    row = new QWidget;
    row->setAutoFillBackground(false);
    chips = new QHBoxLayout(row);
    chips->setContentsMargins(0, 2, 0, 2);
    chips->setSpacing(kChipGap);
    // Must stay the last item: chips are inserted by position before it, and clearChips removes
    // only the chips.
    chips->addStretch(1);
    area->setWidget(row);
    // setWidget makes the content paint its own background; the row lies on the panel.
    row->setAutoFillBackground(false);
    // Without a scroll bar a wheel turn moves the row sideways.
    area->viewport()->installEventFilter(this);
    area->hide();
    return area;
}

// Serves two kinds of watched objects: the viewports of the chip rows, for the wheel, and the
// grid, for its resize. Other events pass on untouched.
bool FloatingMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        for (QScrollArea* area : {_personalArea, _recommendedArea}) {
            if (watched != area->viewport()) continue;
            const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
            QScrollBar* bar = area->horizontalScrollBar();
            // A horizontal turn wins over a vertical one, and half the angle is used: a delta of
            // 120 moves the row 60 to the left, -120 moves it 60 to the right. setValue clamps at
            // both ends.
            bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
            // Consumed even when the row cannot move further, so the wheel does not also scroll
            // something behind it.
            return true;
        }
    }
    if (watched == _grid && event->type() == QEvent::Resize) fitTiles();
    return QWidget::eventFilter(watched, event);
}

void FloatingMenu::fitTiles() {
    // Two columns share the width left after the gap between them. Before the first layout this
    // can be zero or negative, which the lower bound of 1 below covers.
    const int tileWidth = (_grid->width() - kTileGap) / 2;
    // The tiles keep their shape unless a tile's text needs more height; the two tiles of a
    // row match.
    const int shaped = std::max(1, static_cast<int>(std::lround(tileWidth / kTileAspect)));
    // Steps from row to row, two tiles at a time; the std::min bounds let the last row hold a
    // single tile. With 5 tiles the steps start at 0, 2 and 4, and the last one handles tile 4
    // only.
    for (std::size_t row = 0; row < _tiles.size(); row += 2) {
        int tileHeight = shaped;
        for (std::size_t i = row; i < std::min(row + 2, _tiles.size()); ++i) {
            // The layout's own answer: the widget's never falls below the fixed height set last.
            const QLayout* layout = _tiles[i]->layout();
            if (layout && layout->hasHeightForWidth()) {
                // The tallest text of the pair sets the height for both, and it never falls below
                // the shaped height.
                tileHeight = std::max(tileHeight, layout->totalHeightForWidth(tileWidth));
            }
        }
        for (std::size_t i = row; i < std::min(row + 2, _tiles.size()); ++i) {
            OverlayCard* tile = _tiles[i];
            // Setting a height makes the layout run again, which can resize the grid and lead back
            // here, so a tile that already fits is left alone. The minimum is checked too, as a
            // tile may happen to have the right height without being fixed to it.
            if (tile->height() != tileHeight || tile->minimumHeight() != tileHeight) tile->setFixedHeight(tileHeight);
        }
    }
}

QToolButton* FloatingMenu::headerButton(const QString& key) const { return findChild<QToolButton*>(key); }

// The fields are stored first because both helpers and all callbacks read them from _fields; new
// callbacks therefore count even when both helpers find nothing to redraw.
void FloatingMenu::apply(Fields fields) {
    _fields = std::move(fields);
    applyContext();
    applyPersonalApps();
}

void FloatingMenu::applyContext() {
    // _contextApplied forces the first pass: an absent context and failure would otherwise equal
    // the initial shown values, and the line would never get its text.
    if (_contextApplied && sameContext(_fields.selectionContext, _shownContext) && _fields.failure == _shownFailure) {
        return;
    }
    const bool contextChanged = !_contextApplied || !sameContext(_fields.selectionContext, _shownContext);
    _contextApplied = true;
    _shownContext = _fields.selectionContext;
    _shownFailure = _fields.failure;

    const std::optional<QString> line = selectionLineFor(_shownContext);
    // Captured text wins over a failure, and a blank failure counts as none; then the line shows
    // kNoSelection.
    const bool showFailure = !line && _shownFailure && !_shownFailure->trimmed().isEmpty();
    _selectionLine->setText(line.value_or(kNoSelection));
    _selectionLine->setVisible(!showFailure);
    _failureHint->apply({.text = showFailure ? *_shownFailure : QString(), .isError = true});
    _failureHint->setVisible(showFailure);

    // A change of the failure alone redraws the line but keeps the recommendation and its chips.
    if (contextChanged) {
        _recommendation = recommendationFor(_shownContext);
        ++_recommendationCount;
        applyRecommendation();
    }
}

void FloatingMenu::applyPersonalApps() {
    // Comparing with the shown list keeps the chips, and with them the row's scroll position, when
    // an apply brings the same apps.
    if (_appsApplied && _fields.personalApps == _shownApps) return;
    _appsApplied = true;
    _shownApps = _fields.personalApps;
    clearChips(_personalLayout, _personalChips);
    int at = 0;
    for (const PersonalAppSummary& app : _shownApps) {
        // Without an id a chip could open only the list, not the tool.
        if (!app.enabled || app.id.isEmpty()) continue;
        const QString id = app.id;
        auto* chip = new Chip(Chip::Kind::action, {.label = app.name, .onPressed = [this, id] {
                                  // Copied before the call, since the action can lead to an apply
                                  // that replaces _fields while the function is still running.
                                  const auto run = _fields.onContextTool;
                                  if (run) run(id);
                              }});
        // Whole chips: the row scrolls rather than cutting names.
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Counts the chips made, not the apps: with the second of three apps disabled, the first
        // and third get positions 0 and 1, both ahead of the stretch.
        _personalLayout->insertWidget(at++, chip);
        _personalChips.push_back(chip);
    }
    _personalArea->setVisible(!_personalChips.empty());
}

// Rebuilds the row from _recommendation, so applyContext must store the new one before calling it.
void FloatingMenu::applyRecommendation() {
    clearChips(_recommendedLayout, _recommendedChips);
    int at = 0;
    for (const ContextTool& tool : _recommendation.tools) {
        const QString id = tool.id;
        auto* chip = new Chip(Chip::Kind::action, {.label = tool.label, .onPressed = [this, id] {
                                  const auto run = _fields.onContextTool;
                                  if (run) run(id);
                              }});
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        _recommendedLayout->insertWidget(at++, chip);
        _recommendedChips.push_back(chip);
    }
    _recommendedArea->setVisible(!_recommendedChips.empty());
}

// Redoes only what this menu draws or sizes by hand: the button icons, the Ask icon and the tile
// heights.
void FloatingMenu::restyle() {
    const Theme& theme = Theme::current();
    const QColor iconColor = theme.colors().onSurfaceVariant;
    // The header's buttons and the Ask strip's icon grow with the UI scale, as the text does.
    const int buttonSide = theme.scaled(kHeaderButtonSize);
    const int headerIcon = theme.scaled(kHeaderIconSize);
    for (QToolButton* button : {_research, _myTools, _settings, _close}) {
        const Icon icon = button == _research  ? Icon::folderSpecialOutlined
                          : button == _myTools ? Icon::dashboardCustomizeOutlined
                          : button == _settings ? Icon::settingsOutlined
                                                : Icon::close;
        button->setFixedSize(buttonSide, buttonSide);
        button->setIconSize(QSize(headerIcon, headerIcon));
        button->setIcon(Icons::icon(icon, iconColor, headerIcon));
    }
    const int askIcon = theme.scaled(kAskIconSize);
    _askIcon->setFixedSize(askIcon, askIcon);
    // Drawn for the screen's pixel ratio, so the icon stays sharp on a high-density display while
    // keeping its logical size.
    _askIcon->setPixmap(Icons::pixmap(Icon::search, iconColor, askIcon, devicePixelRatioF()));
    // New text sizes change the height the tiles' texts need.
    if (_grid) fitTiles();
}

}  // namespace quillon
