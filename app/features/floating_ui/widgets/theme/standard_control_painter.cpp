#include "app/features/floating_ui/widgets/theme/standard_control_painter.h"

#include "app/features/floating_ui/widgets/theme/aligned_text_line.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace quillon {

namespace {

// The kinds of control the theme's style sheet gives a look, each drawn by a look-alike. Combo
// boxes and menus are not among them: their pop-ups are top-level windows, which this window
// never opens (its menus and drop-downs are PanelMenus).
enum class Kind { none, pushButton, toolButton, lineEdit, plainTextEdit, textEdit, scrollBar, slider, spinBox,
                  doubleSpinBox };

Kind kindOf(const QWidget* w) {
    if (qobject_cast<const QPushButton*>(w)) return Kind::pushButton;
    if (qobject_cast<const QToolButton*>(w)) return Kind::toolButton;
    if (qobject_cast<const QLineEdit*>(w)) {
        // The field inside a spin box is drawn by its owner's box.
        if (qobject_cast<const QAbstractSpinBox*>(w->parentWidget())) return Kind::none;
        return Kind::lineEdit;
    }
    if (qobject_cast<const QPlainTextEdit*>(w)) return Kind::plainTextEdit;
    if (qobject_cast<const QTextEdit*>(w)) return Kind::textEdit;
    if (qobject_cast<const QScrollBar*>(w)) return Kind::scrollBar;
    if (qobject_cast<const QSlider*>(w)) return Kind::slider;
    if (qobject_cast<const QDoubleSpinBox*>(w)) return Kind::doubleSpinBox;
    if (qobject_cast<const QAbstractSpinBox*>(w)) return Kind::spinBox;
    return Kind::none;
}

QWidget* makeLookAlike(Kind kind, QWidget* parent) {
    switch (kind) {
    case Kind::pushButton: return new QPushButton(parent);
    case Kind::toolButton: return new QToolButton(parent);
    case Kind::lineEdit: return new QLineEdit(parent);
    case Kind::plainTextEdit: return new QPlainTextEdit(parent);
    case Kind::textEdit: return new QTextEdit(parent);
    case Kind::scrollBar: return new QScrollBar(parent);
    case Kind::slider: return new QSlider(parent);
    case Kind::spinBox: return new QSpinBox(parent);
    case Kind::doubleSpinBox: return new QDoubleSpinBox(parent);
    case Kind::none: break;
    }
    return nullptr;
}

// The widget the style sheet shares a control's palette with: the viewport of a text box, the
// field of a spin box.
QWidget* embeddedOf(QWidget* w) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        QWidget* field = spin->findChild<QLineEdit*>();
        return field ? field : w;
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area->viewport();
    return w;
}

// The style options a control paints with come from its protected initStyleOption; a member
// pointer taken through a subclass reaches them without touching the object's type.
template <typename Widget, typename Option>
void initOption(const Widget* w, Option* option) {
    struct Access : Widget {
        using Widget::initStyleOption;
    };
    void (Widget::*init)(Option*) const = &Access::initStyleOption;
    (w->*init)(option);
}

// What tells two look-alikes apart: everything the style sheet's selectors and pseudo-states
// read from the widget rather than from the style option.
QString keyOf(const QWidget* w, Kind kind) {
    QString key = QString::number(static_cast<int>(kind));
    key += QLatin1Char('\x1f') + w->property("quillonButton").toString();
    if (auto* slider = qobject_cast<const QAbstractSlider*>(w)) key += slider->orientation() == Qt::Vertical ? u'v' : u'h';
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) key += edit->isReadOnly() ? u'r' : u'w';
    const QString own = w->styleSheet();
    if (!own.isEmpty()) key += QLatin1Char('\x1f') + w->objectName() + QLatin1Char('\x1f') + own;
    return key;
}

struct LookAlike {
    QString key;
    Kind kind = Kind::none;
    QPointer<QWidget> widget;
    quint64 lastUse = 0;
    quint64 serial = 0;  // unique for the process, so a cached box never outlives its look-alike
};

// A box drawn by a look-alike over one uniform background, as its pixels: what drawing it again
// over the same background would give, bit for bit.
struct BoxImage {
    quint64 lookAlike = 0;
    int state = 0;
    int features = 0;
    int direction = 0;
    QSize size;
    QRgb background = 0;
    QImage image;
    quint64 lastUse = 0;
};

// The look-alike a control was last given, and what it was chosen by: a full workspace asks on
// every paint and for every control on each frame of a fade, and the key costs a look-up of the
// button's tag by name. The tag only changes with a dynamic property, whose event drops the
// memo; the rest is compared on each use, as a change of a style sheet, name, orientation or
// read-only state sends no event of its own.
struct LookMemo {
    // Null once the control is gone, so that a new one at its address is not taken for it.
    QPointer<const QWidget> control;
    Kind kind = Kind::none;
    QString sheet;
    QString name;
    char orientation = 0;
    char readOnly = 0;
    quint64 serial = 0;
};

// The orientation of a slider and the read-only state of a one-line field, as the key of the
// look-alike has them.
char orientationOf(const QWidget* w) {
    auto* slider = qobject_cast<const QAbstractSlider*>(w);
    return slider ? (slider->orientation() == Qt::Vertical ? 'v' : 'h') : 0;
}

char readOnlyOf(const QWidget* w) {
    auto* edit = qobject_cast<const QLineEdit*>(w);
    return edit ? (edit->isReadOnly() ? 'r' : 'w') : 0;
}

// The part of the theme's style sheet with the rules for a kind of control.
Theme::SheetPart partOf(Kind kind) {
    switch (kind) {
    case Kind::pushButton: return Theme::SheetPart::buttons;
    case Kind::toolButton: return Theme::SheetPart::toolButtons;
    case Kind::scrollBar: return Theme::SheetPart::scrollBars;
    case Kind::slider: return Theme::SheetPart::sliders;
    case Kind::lineEdit:
    case Kind::plainTextEdit:
    case Kind::textEdit:
    case Kind::spinBox:
    case Kind::doubleSpinBox:
    case Kind::none: break;
    }
    return Theme::SheetPart::fields;
}

constexpr std::size_t kSheetParts = static_cast<std::size_t>(Theme::SheetPart::menus) + 1;

// The text of a push button, laid out once for all its paints.
struct ButtonText {
    // Null once the button is gone, so that a new one at its address is not taken for it.
    QPointer<const QWidget> control;
    AlignedTextLine line;
};

// The look-alikes of one themed window.
//
// They sit in groups, one per part of the theme's style sheet, each group under a widget that
// carries only its part: a new theme restyles every look-alike on each frame of a fade, and a
// restyle matches each of the sheet's rules against the widget, so a look-alike given the rules
// of its own kind alone costs a fraction of one given the whole sheet, with the same outcome, as
// no other rule can apply to it or to the widgets inside it.
struct WindowLooks {
    std::unique_ptr<QWidget> holder;  // hidden, never shown; carries the window's font and palette
    // Children of the holder, made when a look-alike of their part is first needed.
    std::array<QWidget*, kSheetParts> parts{};
    std::array<QString, kSheetParts> sheets;
    Theme theme;
    std::vector<LookAlike> lookAlikes;
    quint64 uses = 0;
    // The boxes drawn since the theme was last applied (any apply may bring new colours).
    std::vector<BoxImage> boxes;
    QHash<const QWidget*, LookMemo> memos;
    std::unordered_map<const QWidget*, ButtonText> buttonTexts;
};

// The boxes a window keeps between two applications of the theme. A full workspace shows a few
// dozen sizes of each look; the one used longest ago makes room.
constexpr std::size_t kBoxesPerWindow = 96;

quint64 nextLookAlikeSerial() {
    static quint64 serial = 0;
    return ++serial;
}

// A window keeps this many look-alikes; the one used longest ago makes room (a control whose own
// style sheet changes with the theme asks for a new one on every change).
constexpr std::size_t kLookAlikesPerWindow = 48;

class Painter : public QObject {
public:
    static Painter& instance() {
        static Painter* painter = [] {
            auto* p = new Painter;
            p->setParent(qApp);
            qApp->installEventFilter(p);
            // The look-alikes are widgets: they go while the application still runs its widgets.
            qAddPostRoutine([] { Painter::instance().dropAll(); });
            return p;
        }();
        return *painter;
    }

    void apply(QWidget* root, const Theme& theme) {
        WindowLooks& looks = looksOf(root);
        looks.boxes.clear();
        looks.theme = theme;
        looks.holder->setFont(root->font());
        looks.holder->setPalette(root->palette());
        for (std::size_t i = 0; i < kSheetParts; ++i) {
            if (looks.parts[i]) setPartSheet(looks, i);
        }
        // Controls gone since the last application of the theme.
        looks.memos.removeIf([](const auto& entry) { return entry.value().control.isNull(); });
        std::erase_if(looks.buttonTexts, [](const auto& entry) { return entry.second.control.isNull(); });
        const QList<QWidget*> all = root->findChildren<QWidget*>();
        for (QWidget* w : all) {
            const Kind kind = kindOf(w);
            if (kind != Kind::none) copyColours(w, kind, lookAlikeFor(looks, w, kind));
        }
        // The boxes take the new colours on their next paint.
        root->update();
    }

    void refresh(QWidget* w) {
        const Kind kind = kindOf(w);
        if (kind == Kind::none) return;
        if (WindowLooks* looks = themedWindowOf(w)) copyColours(w, kind, lookAlikeFor(*looks, w, kind));
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::ParentChange:
            break;
        case QEvent::DynamicPropertyChange:
            // A new button tag: the look-alike is chosen again on the next use.
            if (!_windows.isEmpty() && object->isWidgetType()) forget(static_cast<QWidget*>(object));
            return false;
        default:
            return false;
        }
        if (_windows.isEmpty() || !object->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(object);
        if (event->type() == QEvent::ParentChange) forget(w);
        const Kind kind = kindOf(w);
        if (kind == Kind::none) return false;
        WindowLooks* looks = themedWindowOf(w);
        if (!looks) return false;
        QWidget* lookAlike = lookAlikeFor(*looks, w, kind);
        if (!lookAlike) return false;
        // A new, repolished or moved control: the geometry style sheet made its colours
        // transparent. Checked again before each paint, as a control polished before it joined
        // the window is restyled on the way in without an event of its own.
        copyColours(w, kind, lookAlike);
        if (event->type() == QEvent::Paint) {
            paintBox(*looks, w, kind, lookAlike);
            // The button's own paint would draw the geometry sheet's bevel, transparent, and lay
            // its text out again.
            if (kind == Kind::pushButton && paintButtonText(*looks, static_cast<QPushButton*>(w))) return true;
        }
        return false;
    }

    void dropAll() {
        qDeleteAll(_windows);
        _windows.clear();
        _holders.reset();
    }

private:
    static void setPartSheet(WindowLooks& looks, std::size_t part) {
        const QString sheet = looks.theme.styleSheetPart(static_cast<Theme::SheetPart>(part));
        if (looks.sheets[part] == sheet) return;
        looks.sheets[part] = sheet;
        looks.parts[part]->setStyleSheet(sheet);
    }

    // The widget the look-alikes of `kind` are made under.
    static QWidget* partHolder(WindowLooks& looks, Kind kind) {
        const auto part = static_cast<std::size_t>(partOf(kind));
        if (!looks.parts[part]) {
            auto* holder = new QWidget(looks.holder.get());
            holder->setAttribute(Qt::WA_DontShowOnScreen);
            holder->setObjectName(QStringLiteral("quillon-look-alike-part"));
            looks.parts[part] = holder;
            setPartSheet(looks, part);
        }
        return looks.parts[part];
    }

    WindowLooks& looksOf(QWidget* root) {
        auto it = _windows.find(root);
        if (it != _windows.end()) return **it;
        if (!_holders) {
            // One hidden window holds the look-alikes of every themed window, so theming a
            // window adds no window of its own.
            _holders = std::make_unique<QWidget>();
            _holders->setAttribute(Qt::WA_DontShowOnScreen);
            _holders->setObjectName(QStringLiteral("quillon-look-alike-windows"));
        }
        auto looks = std::make_unique<WindowLooks>();
        looks->holder = std::make_unique<QWidget>(_holders.get());
        looks->holder->setAttribute(Qt::WA_DontShowOnScreen);
        looks->holder->setObjectName(QStringLiteral("quillon-look-alikes"));
        WindowLooks& ref = *looks;
        _windows.insert(root, looks.release());
        QObject::connect(root, &QObject::destroyed, this, [this, root] { delete _windows.take(root); });
        return ref;
    }

    WindowLooks* themedWindowOf(const QWidget* w) const {
        for (const QWidget* p = w; p; p = p->parentWidget()) {
            auto it = _windows.constFind(p);
            if (it != _windows.constEnd()) return *it;
        }
        return nullptr;
    }

    // Drops what the windows remember of `w`'s look-alike.
    void forget(const QWidget* w) {
        for (WindowLooks* looks : std::as_const(_windows)) looks->memos.remove(w);
    }

    QWidget* lookAlikeFor(WindowLooks& looks, const QWidget* w, Kind kind) {
        ++looks.uses;
        const char orientation = orientationOf(w);
        const char readOnly = readOnlyOf(w);
        auto memo = looks.memos.find(w);
        if (memo != looks.memos.end()) {
            const LookMemo& m = *memo;
            if (m.control == w && m.kind == kind && m.orientation == orientation && m.readOnly == readOnly &&
                m.sheet == w->styleSheet() && m.name == w->objectName()) {
                for (LookAlike& l : looks.lookAlikes) {
                    if (l.serial == m.serial && l.widget) {
                        l.lastUse = looks.uses;
                        return l.widget;
                    }
                }
            }
        }
        const LookAlike* found = findLookAlike(looks, w, kind);
        if (!found) return nullptr;
        looks.memos.insert(w, {w, kind, w->styleSheet(), w->objectName(), orientation, readOnly, found->serial});
        return found->widget;
    }

    // The look-alike with `w`'s key, made when there is none; valid until the next one is made.
    const LookAlike* findLookAlike(WindowLooks& looks, const QWidget* w, Kind kind) {
        const QString key = keyOf(w, kind);
        for (LookAlike& l : looks.lookAlikes) {
            if (l.key == key && l.widget) {
                l.lastUse = looks.uses;
                return &l;
            }
        }
        if (looks.lookAlikes.size() >= kLookAlikesPerWindow) {
            auto oldest = std::min_element(looks.lookAlikes.begin(), looks.lookAlikes.end(),
                                           [](const LookAlike& a, const LookAlike& b) { return a.lastUse < b.lastUse; });
            delete oldest->widget.data();
            looks.lookAlikes.erase(oldest);
        }
        QWidget* parent = partHolder(looks, kind);
        QWidget* made = makeLookAlike(kind, parent);
        if (!made) return nullptr;
        made->setAttribute(Qt::WA_DontShowOnScreen);
        made->setProperty("quillonButton", w->property("quillonButton"));
        if (auto* slider = qobject_cast<QAbstractSlider*>(made)) {
            slider->setOrientation(static_cast<const QAbstractSlider*>(w)->orientation());
        }
        if (auto* edit = qobject_cast<QLineEdit*>(made)) edit->setReadOnly(static_cast<const QLineEdit*>(w)->isReadOnly());
        if (!w->styleSheet().isEmpty()) {
            made->setObjectName(w->objectName());
            made->setStyleSheet(w->styleSheet());
        }
        looks.holder->ensurePolished();
        parent->ensurePolished();
        made->ensurePolished();
        if (QWidget* inner = embeddedOf(made); inner != made) inner->ensurePolished();
        return &looks.lookAlikes.emplace_back(LookAlike{key, kind, made, looks.uses, nextLookAlikeSerial()});
    }

    // The colours the full style sheet puts into a control's palette (its text, selection and
    // background roles), taken from the look-alike, onto the control and the widget sharing it.
    // Checked before every paint, so the check allocates nothing; a palette is built only when a
    // colour differs.
    static void copyColours(QWidget* w, Kind kind, QWidget* lookAlike) {
        if (!lookAlike) return;
        const bool hasText = kind == Kind::pushButton || kind == Kind::toolButton || kind == Kind::lineEdit ||
                             kind == Kind::plainTextEdit || kind == Kind::textEdit || kind == Kind::spinBox ||
                             kind == Kind::doubleSpinBox;
        const bool hasSelection = kind == Kind::lineEdit || kind == Kind::plainTextEdit || kind == Kind::textEdit ||
                                  kind == Kind::spinBox || kind == Kind::doubleSpinBox;
        static constexpr QPalette::ColorRole kBoxRoles[] = {QPalette::Base, QPalette::Button, QPalette::Window};
        static constexpr QPalette::ColorRole kTextRoles[] = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                                             QPalette::PlaceholderText};
        static constexpr QPalette::ColorRole kSelectionRoles[] = {QPalette::Highlight, QPalette::HighlightedText};
        static constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
        const auto forEachRole = [&](const QWidget* from, auto&& visit) {
            for (const QPalette::ColorRole role : kBoxRoles) visit(role);
            if (hasText) {
                for (const QPalette::ColorRole role : kTextRoles) visit(role);
            }
            if (hasSelection) {
                for (const QPalette::ColorRole role : kSelectionRoles) visit(role);
            }
            visit(from->backgroundRole());
        };
        const auto copy = [&](QWidget* to, const QWidget* from) {
            const QPalette& source = from->palette();
            const QPalette& current = to->palette();
            bool changed = false;
            forEachRole(from, [&](QPalette::ColorRole role) {
                for (const auto group : kGroups) {
                    if (!changed && current.brush(group, role) != source.brush(group, role)) changed = true;
                }
            });
            if (!changed) return;
            // Only these roles become the control's own; the others keep following the window,
            // so a palette that an earlier style pass froze whole is let go as well. Every control
            // of a look takes the same one after a new theme: it is made once per look-alike's
            // palette, as a full workspace has a hundred or more controls to give it to.
            const QPalette::ColorRole background = from->backgroundRole();
            const auto made = std::find_if(_ownPalettes.begin(), _ownPalettes.end(), [&](const OwnPalette& p) {
                return p.kind == kind && p.background == background && p.source.isCopyOf(source);
            });
            if (made != _ownPalettes.end()) {
                to->setPalette(made->own);
                return;
            }
            QPalette own;
            forEachRole(from, [&](QPalette::ColorRole role) {
                for (const auto group : kGroups) own.setBrush(group, role, source.brush(group, role));
            });
            constexpr std::size_t kOwnPalettes = 32;
            if (_ownPalettes.size() >= kOwnPalettes) _ownPalettes.erase(_ownPalettes.begin());
            _ownPalettes.push_back({kind, background, source, own});
            to->setPalette(own);
        };
        copy(w, lookAlike);
        QWidget* inner = embeddedOf(w);
        QWidget* innerLookAlike = embeddedOf(lookAlike);
        if (inner != w && innerLookAlike != lookAlike) copy(inner, innerLookAlike);
    }

    // The control's box (background, border, handle, groove) as the full style sheet draws it for
    // the control's state; the control then draws its text over it, its own box transparent.
    static void paintBox(WindowLooks& looks, QWidget* w, Kind kind, QWidget* lookAlike) {
        QStyle* style = lookAlike->style();
        QPainter painter(w);
        if (kind == Kind::pushButton || kind == Kind::lineEdit) {
            if (paintCachedBox(looks, painter, w, kind, lookAlike)) return;
        }
        switch (kind) {
        case Kind::pushButton: {
            QStyleOptionButton option;
            initOption(static_cast<const QPushButton*>(w), &option);
            option.features &= ~QStyleOptionButton::HasMenu;
            style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, lookAlike);
            break;
        }
        case Kind::toolButton: {
            QStyleOptionToolButton option;
            initOption(static_cast<const QToolButton*>(w), &option);
            option.text.clear();
            option.icon = QIcon();
            option.arrowType = Qt::NoArrow;
            option.features &= ~(QStyleOptionToolButton::Arrow | QStyleOptionToolButton::Menu |
                                 QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
            option.subControls &= ~QStyle::SC_ToolButtonMenu;
            style->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, lookAlike);
            break;
        }
        case Kind::lineEdit: {
            QStyleOptionFrame option;
            initOption(static_cast<const QLineEdit*>(w), &option);
            style->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, lookAlike);
            break;
        }
        case Kind::plainTextEdit:
        case Kind::textEdit: {
            QStyleOption background;
            background.initFrom(w);
            style->drawPrimitive(QStyle::PE_Widget, &background, &painter, lookAlike);
            QStyleOptionFrame frame;
            initOption(static_cast<const QFrame*>(w), &frame);
            style->drawControl(QStyle::CE_ShapedFrame, &frame, &painter, lookAlike);
            break;
        }
        case Kind::scrollBar:
        case Kind::slider: {
            auto* slider = static_cast<const QAbstractSlider*>(w);
            QStyleOptionSlider option;
            if (kind == Kind::scrollBar) {
                initOption(static_cast<const QScrollBar*>(w), &option);
                option.subControls = QStyle::SC_All;
            } else {
                initOption(static_cast<const QSlider*>(w), &option);
                option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
            }
            const QStyle::SubControl handle = kind == Kind::scrollBar ? QStyle::SC_ScrollBarSlider : QStyle::SC_SliderHandle;
            const QStyle::ComplexControl control = kind == Kind::scrollBar ? QStyle::CC_ScrollBar : QStyle::CC_Slider;
            if (slider->isSliderDown()) {
                option.activeSubControls = handle;
                option.state |= QStyle::State_Sunken;
            } else if (w->underMouse()) {
                option.activeSubControls =
                    style->hitTestComplexControl(control, &option, w->mapFromGlobal(QCursor::pos()), lookAlike);
            }
            style->drawComplexControl(control, &option, &painter, lookAlike);
            break;
        }
        case Kind::spinBox:
        case Kind::doubleSpinBox: {
            QStyleOptionSpinBox option;
            initOption(static_cast<const QAbstractSpinBox*>(w), &option);
            style->drawComplexControl(QStyle::CC_SpinBox, &option, &painter, lookAlike);
            break;
        }
        case Kind::none:
            break;
        }
    }

    // Draws a push button's text over its box as the button's own paint draws it (whose bevel, of
    // the geometry sheet, is transparent), from a line kept until its text or font change.
    // Answers false, having drawn nothing, for a button whose paint draws more or otherwise: a
    // subclass, one with its own style sheet, an icon, a menu or the flat look, one with focus
    // (the style frames it), a disabled one (a style may etch its text), a right-to-left layout,
    // a decorated font or a text that is not one plain line.
    static bool paintButtonText(WindowLooks& looks, QPushButton* button) {
        if (typeid(*button) != typeid(QPushButton) || !button->styleSheet().isEmpty()) return false;
        if (button->layoutDirection() != Qt::LeftToRight) return false;
        const QFont& font = button->font();
        if (font.underline() || font.overline() || font.strikeOut()) return false;
        QStyleOptionButton option;
        initOption(static_cast<const QPushButton*>(button), &option);
        if (!option.icon.isNull() || (option.features & (QStyleOptionButton::HasMenu | QStyleOptionButton::Flat))) {
            return false;
        }
        if ((option.state & QStyle::State_HasFocus) || !(option.state & QStyle::State_Enabled)) return false;
        if (!AlignedTextLine::drawsAsOneLine(option.text)) return false;
        auto it = looks.buttonTexts.find(button);
        if (it == looks.buttonTexts.end() || it->second.control != button) {
            it = looks.buttonTexts.insert_or_assign(button, ButtonText{button, {}}).first;
        }
        // Begun as the button's own style painter is.
        QPainter painter(button);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QStyle* style = button->style();
        // The style's contents rectangle, shifted while the button is down or checked.
        QRect rect = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        if (option.state & (QStyle::State_On | QStyle::State_Sunken)) {
            rect.translate(style->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, button),
                           style->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, button));
        }
        painter.setPen(QPen(option.palette.brush(QPalette::ButtonText), painter.pen().widthF()));
        AlignedTextLine& line = it->second.line;
        line.set(option.text, painter.font());
        line.draw(painter, rect, Qt::AlignVCenter | Qt::AlignHCenter);
        return true;
    }

    // Draws the box of a push button or a text field with `painter` (the control's) as
    // drawn by `lookAlike`, into the window's backing store. The style sheet's boxes are rounded,
    // antialiased paths, costly to draw for every control of a full window, while a workspace
    // shows the same few sizes of each look many times over: where the control stands on one
    // uniform colour, the box is drawn once over that colour into an image and copied. Drawing
    // over a uniform colour gives the same pixels wherever it happens at whole device pixels, so
    // the copy is exactly what drawing in place gives. Answers false, having drawn nothing, where
    // that does not hold (the control over a picture or a gradient, a fractional position or
    // pixel ratio, a painter that is not the backing store's).
    static bool paintCachedBox(WindowLooks& looks, QPainter& painter, QWidget* w, Kind kind, QWidget* lookAlike) {
        const std::optional<Theme::FlatBackdrop> backdrop = Theme::flatBackdrop(painter, *w);
        if (!backdrop) return false;
        const QRect area = backdrop->area;
        const QRgb background = backdrop->colour;
        const int ratio = backdrop->ratio;
        const auto found = std::find_if(looks.lookAlikes.begin(), looks.lookAlikes.end(),
                                        [lookAlike](const LookAlike& l) { return l.widget == lookAlike; });
        if (found == looks.lookAlikes.end()) return false;
        QStyleOptionButton button;
        QStyleOptionFrame frame;
        QStyleOption* option = nullptr;
        int features = 0;
        if (kind == Kind::pushButton) {
            initOption(static_cast<const QPushButton*>(w), &button);
            button.features &= ~QStyleOptionButton::HasMenu;
            features = static_cast<int>(button.features);
            option = &button;
        } else {
            initOption(static_cast<const QLineEdit*>(w), &frame);
            features = static_cast<int>(frame.features) | (frame.lineWidth << 8) | (frame.midLineWidth << 16);
            option = &frame;
        }
        const auto matches = [&](const BoxImage& b) {
            return b.lookAlike == found->serial && b.state == static_cast<int>(option->state) && b.features == features &&
                   b.direction == static_cast<int>(option->direction) && b.size == w->size() && b.background == background;
        };
        ++looks.uses;
        auto box = std::find_if(looks.boxes.begin(), looks.boxes.end(), matches);
        if (box == looks.boxes.end()) {
            if (looks.boxes.size() >= kBoxesPerWindow) {
                looks.boxes.erase(std::min_element(looks.boxes.begin(), looks.boxes.end(),
                                                   [](const BoxImage& a, const BoxImage& b) { return a.lastUse < b.lastUse; }));
            }
            QImage image(area.size(), backdrop->format);
            image.setDevicePixelRatio(ratio);
            image.fill(background);
            {
                // Begun as the control's own painter is, in case the style draws with what it
                // finds set.
                QPainter boxPainter(&image);
                boxPainter.setRenderHints(painter.renderHints());
                boxPainter.setPen(painter.pen());
                boxPainter.setBrush(painter.brush());
                boxPainter.setFont(painter.font());
                boxPainter.setBackground(painter.background());
                option->rect = QRect(QPoint(0, 0), w->size());
                QStyle* style = lookAlike->style();
                if (kind == Kind::pushButton) {
                    style->drawControl(QStyle::CE_PushButtonBevel, option, &boxPainter, lookAlike);
                } else {
                    style->drawPrimitive(QStyle::PE_PanelLineEdit, option, &boxPainter, lookAlike);
                }
            }
            looks.boxes.push_back({found->serial, static_cast<int>(option->state), features,
                                   static_cast<int>(option->direction), w->size(), background, std::move(image), 0});
            box = std::prev(looks.boxes.end());
        }
        box->lastUse = looks.uses;
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), box->image);
        painter.restore();
        return true;
    }

    // The roles a control takes from a look-alike, for the kind of control, its background role
    // and the palette they came from (the same palette while `source` is a copy of it: a change of
    // the look-alike's colours gives it a palette of its own).
    struct OwnPalette {
        Kind kind = Kind::none;
        QPalette::ColorRole background = QPalette::NoRole;
        QPalette source;
        QPalette own;
    };
    static inline std::vector<OwnPalette> _ownPalettes;

    std::unique_ptr<QWidget> _holders;
    QHash<const QWidget*, WindowLooks*> _windows;
};

}  // namespace

void StandardControlPainter::apply(QWidget* root, const Theme& theme) {
    if (root) Painter::instance().apply(root, theme);
}

void StandardControlPainter::refresh(QWidget* control) {
    if (control) Painter::instance().refresh(control);
}

}  // namespace quillon
