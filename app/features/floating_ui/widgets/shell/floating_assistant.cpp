#include "app/features/floating_ui/widgets/shell/floating_assistant.h"

#include "app/core/kit/async.h"
#include "app/core/window/windows_host.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/notice_service.h"
#include "app/features/floating_ui/models/floating_metrics.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/shell/ask_text_holder.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel_choice.h"
#include "app/features/floating_ui/widgets/shell/hotkey_capture_scope.h"
#include "app/features/floating_ui/widgets/shell/orb_view.h"
#include "app/features/floating_ui/widgets/shell/panel_drag_handle.h"
#include "app/features/floating_ui/widgets/shell/panel_size_menu_button.h"
#include "app/features/floating_ui/widgets/base/notice_area.h"
#include "app/features/floating_ui/widgets/base/text_field_context_menu.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/providers.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cmath>
#include <vector>

namespace quillon {

namespace {

// Widgets sit on whole pixels; the published regions keep the layout's exact values.
QRect onPixels(const QRectF& box) {
    return QRect(static_cast<int>(std::lround(box.x())), static_cast<int>(std::lround(box.y())),
                 static_cast<int>(std::lround(box.width())), static_cast<int>(std::lround(box.height())));
}

constexpr double kRatioRounding = 1e-9;

}  // namespace

FloatingAssistant::FloatingAssistant(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);

    _shell = container.get(floatingShellProvider);
    _recorder = container.get(meetingRecorderProvider);
    _preferences = container.get(uiPreferencesProvider).get();
    FloatingShellController* shell = _shell.get();

    _orb = new OrbView({.onTap = [shell] { runDetached(shell->toggleExpanded()); },
                        .onDragStart = [this, shell] { runDetached(shell->beginDrag(_orb->grabOffset())); },
                        .onDragUpdate = [shell] { runDetached(shell->updateDrag()); },
                        .onDragEnd = [shell] { runDetached(shell->endDrag()); }},
                       this);
    _askText = new AskTextHolder(this);
    _hotkeyScope = new HotkeyCaptureScope(this, [shell](HotkeyBinding binding) {
        runDetached(shell->assignHotkey(binding));
    });
    setFocusPolicy(Qt::StrongFocus);
    // Only presses are of interest (the field a focus request is for); see eventFilter.
    qApp->installEventFilter(this);
    // The window starts with the orb alone: the frame and its notice area, a good part of what
    // this view would build before its first show, wait for the first panel or the first notice.
    // A notice posted meanwhile is then in the area, hidden with the frame until the panel opens.
    NoticeService& notices = container.read(noticeProvider);
    if (notices.current()) {
        _makePanel();
    } else {
        _noticeListener = notices.listen([this](const std::optional<QString>& notice) {
            if (notice) _makePanel();
        });
    }

    _shellListener = _shell->listen([this](const FloatingShellState&) { _rebuild(); });
    _recorderListener = _recorder->listen([this](const MeetingRecorderState&) { _rebuild(); });
    QObject::connect(_preferences.data(), &UiPreferencesController::stateChanged, this,
                     [this](const UiPreferences&) { _rebuild(); });
    _themeListener = Theme::listen([this](const Theme&) {
        _orb->paintBox()->update();
        // A frame made later paints with the theme of that moment.
        if (!_panel) return;
        _panel->update();
        if (_panel->shadowLayer()) _panel->shadowLayer()->update();
    });
    _rebuild();
}

FloatingAssistant::~FloatingAssistant() {
    qApp->removeEventFilter(this);
    // The orb and the frame call the shell while they go (a gesture cut short ends its drag):
    // they go while this view still holds the shell. The frame may never have been made.
    delete _panel;
    delete _orb;
}

void FloatingAssistant::_makePanel() {
    if (_panel) return;
    Q_EMIT panelMade();
    FloatingShellController* shell = _shell.get();
    // The window is placed by its orb: the bar's grab point is passed on as a point of the orb's.
    _panel = new FloatingAssistantPanel({.onDragStart =
                                             [this, shell] {
                                                 const PanelDragHandle* bar = _panel->dragHandle();
                                                 runDetached(shell->beginDrag(bar->mapTo(this, bar->grabPoint()) -
                                                                              _orbRect.topLeft()));
                                             },
                                         .onDragUpdate = [shell] { runDetached(shell->updateDrag()); },
                                         .onDragEnd = [shell] { runDetached(shell->endDrag()); },
                                         .onResize = [shell](QPointF step) { shell->growPanel(step); },
                                         .onResizeEnd = [shell] { runDetached(shell->endPanelResize()); }},
                                        this);
    _panel->hide();
    // Hidden before this view first shows, the frame was never shown, and its shadow, which
    // follows the frame's show and hide events, got none: it would show with the view, painting
    // a shadow where no frame is.
    if (QWidget* shadow = _panel->shadowLayer()) shadow->hide();
    // Notices sit at the bottom of the panel, inside the region that takes clicks. The area
    // starts from the notice of this moment, and follows the service from then on.
    new NoticeArea(_container.read(noticeProvider), _panel);
    // Right clicks in text fields open panel menus, never top-level ones. The fields are all in
    // panels, so the filter that every event of the program passes waits for the first one.
    TextFieldContextMenu::install();
    _noticeListener.reset();
}

void FloatingAssistant::_rebuild() {
    const FloatingShellState& state = _shell->state();
    const UiPreferences prefs = _preferences ? _preferences->state() : UiPreferences();
    const MeetingRecorderState& meeting = _recorder->state();
    const std::optional<OverlayLayout>& layout = state.layout();
    const FloatingMetrics metrics =
        FloatingMetrics::scaled(prefs.uiScale, prefs.panelSize,
                                layout ? std::optional<QSizeF>(layout->workAreaSize) : std::nullopt,
                                prefs.customPanelSize());

    // Before the first layout the orb waits at the window padding.
    const QPointF orbAt = layout ? layout->orbOffset : QPointF(metrics.padding, metrics.padding);
    _orbRect = QRectF(orbAt, metrics.orb);
    _orb->setGeometry(onPixels(_orbRect));
    _orb->setLooks({.expanded = state.mode() != FloatingUiMode::collapsed,
                    .recording = meeting.recording,
                    .busy = state.isBusy() || meeting.busy});

    const std::optional<QSizeF> panelSize = metrics.panelSizeFor(state.mode(), state.selectedCategory());
    if (layout && panelSize) {
        _panelRect = QRectF(layout->panelOffset, *panelSize);
        _makePanel();
        // The window starts with the orb alone, and the size menu's button is among the dearest
        // parts of the frame to build (its own style sheet, its menu, its icons): it is made when
        // the first panel opens.
        if (!_sizeMenuMade) {
            _sizeMenuMade = true;
            _panel->setSizeMenuButton(new PanelSizeMenuButton(_container));
        }
        _panel->setGeometry(onPixels(*_panelRect));
        _panel->setShowSizeControls(isWorkspaceMode(state.mode()));
        const FloatingAssistantPanelChoice choice = panelFor(state);
        const PanelServices services{.shell = *_shell,
                                     .container = _container,
                                     .onFieldTap = [this] { requestFieldFocus(); },
                                     .askText = _askText};
        const QString identity = choice.identity();
        if (identity != _panelKey || !_panel->content()) {
            _panelKey = identity;
            _panel->setContent(choice.row && choice.row->build ? choice.row->build(choice.arguments, services)
                                                               : nullptr);
        } else if (choice.row && choice.row->apply) {
            choice.row->apply(_panel->content(), choice.arguments, services);
        }
        _panel->show();
        // The panel lies above the orb.
        _panel->raise();
    } else {
        _panelRect.reset();
        if (_panel) {
            _panel->hide();
            // A closed panel keeps nothing for the next one.
            _panel->setContent(nullptr);
        }
        _panelKey.clear();
    }

    _hotkeyScope->setActive(state.hotkeyCapture());

    // Changed regions go out at once, ahead of the move that the shell sends right after a new
    // layout: that move shows a hidden window, and the host must have the window's shape first.
    if (_orbRect != _publishedOrbRect || _panelRect != _publishedPanelRect) _publishHitRegions(devicePixelRatioF());

    // The work after the frame runs once per turn of the event loop, however many changes
    // arrived in it, and sees the newest of them. It does not wait for a paint: a window the host
    // has not shown yet paints nothing, and its regions must be there when it is shown.
    if (!_afterFramePending) {
        _afterFramePending = true;
        QTimer::singleShot(0, this, [this] {
            _afterFramePending = false;
            _afterFrame(devicePixelRatioF());
        });
    }
}

bool FloatingAssistant::event(QEvent* event) {
    // Another screen may have another pixel ratio.
    if (event->type() == QEvent::ScreenChangeInternal) _rebuild();
    return QWidget::event(event);
}

void FloatingAssistant::_afterFrame(double buildRatio) {
    // The newest prompt, not the one of the change that scheduled this: a prompt from two changes
    // back would overwrite what was typed since.
    _askText->replaceText(_shell->state().askPrompt());
    auto& sharedRatio = _container.read(devicePixelRatioProvider);
    // A difference that is not a number compares false and changes nothing; one of exactly the
    // tolerance stays within it despite the rounding of the subtraction.
    if (std::abs(sharedRatio.value() - buildRatio) > kPixelRatioTolerance + kRatioRounding) {
        sharedRatio.set(buildRatio);
        runDetached(_shell->applyLayout());
    }
    _publishHitRegions(buildRatio);
}

void FloatingAssistant::_publishHitRegions(double ratio) {
    std::vector<ClickableRegion> regions;
    const QPointF inWindow = window() ? QPointF(mapTo(window(), QPoint(0, 0))) : QPointF();
    const auto add = [&](const QRectF& box) {
        if (box.isEmpty()) return;
        const QPointF topLeft = box.topLeft() + inWindow;
        regions.push_back(ClickableRegion{
            QRectF(topLeft.x() * ratio, topLeft.y() * ratio, box.width() * ratio, box.height() * ratio)});
    };
    add(_orbRect);
    if (_panelRect) add(*_panelRect);
    _publishedOrbRect = _orbRect;
    _publishedPanelRect = _panelRect;
    // An empty list would let the whole window, sized for the largest panel, swallow clicks.
    if (regions.empty()) return;
    runDetached(_container.read(windowsHostProvider).setClickableRegions(std::move(regions)));
}

}  // namespace quillon

namespace quillon {

bool FloatingAssistant::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* pressed = static_cast<QWidget*>(watched);
        if (pressed->window() == window()) _lastPressed = pressed;
    }
    return false;
}

void FloatingAssistant::requestFieldFocus() {
    const QPointer<QWidget> field = _lastPressed;
    const QPointer<FloatingAssistant> alive(this);
    WindowsHost& host = _container.read(windowsHostProvider);
    runDetached([](WindowsHost& host, QPointer<QWidget> field, QPointer<FloatingAssistant> alive) -> QCoro::Task<> {
        try {
            co_await host.focusForTextInput();
        } catch (...) {
            // The window stays non-activating; the user can tap again.
            co_return;
        }
        if (!alive || !field) co_return;
        field->setFocus(Qt::MouseFocusReason);
    }(host, field, alive));
}

}  // namespace quillon
