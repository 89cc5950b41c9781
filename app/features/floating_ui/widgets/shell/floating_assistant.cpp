#include "app/features/floating_ui/widgets/shell/floating_assistant.h"

#include "app/core/kit/async.h"
#include "app/core/window/windows_host.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/models/floating_metrics.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel_choice.h"
#include "app/features/floating_ui/widgets/shell/orb_view.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/providers.h"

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
                        .onDragStart = [shell] { runDetached(shell->beginDrag()); },
                        .onDragUpdate = [shell] { runDetached(shell->updateDrag()); },
                        .onDragEnd = [shell] { runDetached(shell->endDrag()); }},
                       this);
    _panel = new FloatingAssistantPanel({.onDragStart = [shell] { runDetached(shell->beginDrag()); },
                                         .onDragUpdate = [shell] { runDetached(shell->updateDrag()); },
                                         .onDragEnd = [shell] { runDetached(shell->endDrag()); },
                                         .onResize = [shell](QPointF step) { shell->growPanel(step); },
                                         .onResizeEnd = [shell] { runDetached(shell->endPanelResize()); }},
                                        this);
    _panel->hide();

    _shellListener = _shell->listen([this](const FloatingShellState&) { _rebuild(); });
    _recorderListener = _recorder->listen([this](const MeetingRecorderState&) { _rebuild(); });
    QObject::connect(_preferences.data(), &UiPreferencesController::stateChanged, this,
                     [this](const UiPreferences&) { _rebuild(); });
    _themeListener = Theme::listen([this](const Theme&) {
        _orb->update();
        _panel->update();
    });
    _rebuild();
}

FloatingAssistant::~FloatingAssistant() {
    // The orb and the frame call the shell while they go (a gesture cut short ends its drag):
    // they go while this view still holds the shell.
    delete _panel;
    delete _orb;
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
                    .busy = state.session().isBusy() || meeting.busy});

    const std::optional<QSizeF> panelSize = metrics.panelSizeFor(state.mode(), state.selectedCategory());
    if (layout && panelSize) {
        _panelRect = QRectF(layout->panelOffset, *panelSize);
        _panel->setGeometry(onPixels(*_panelRect));
        _panel->setShowSizeControls(isWorkspaceMode(state.mode()));
        const FloatingAssistantPanelChoice choice = panelFor(state, *_shell);
        if (choice.key != _panelKey || !_panel->content()) {
            _panelKey = choice.key;
            _panel->setContent(choice.build ? choice.build() : nullptr);
        } else if (choice.refresh) {
            choice.refresh(_panel->content());
        }
        _panel->show();
        // The panel lies above the orb.
        _panel->raise();
    } else {
        _panelRect.reset();
        _panel->hide();
        // A closed panel keeps nothing for the next one.
        _panel->setContent(nullptr);
        _panelKey.clear();
    }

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
    runDetached(_container.read(windowsHostProvider).setClickableRegions(std::move(regions)));
}

}  // namespace quillon
