// DiagnosticsPanel: the connection block at the top of Settings. It tells whether the backend
// answers (a coloured dot and a label, with a refresh button), shows the backend address this
// build talks to, and sends a short text to the backend's echo endpoint to test a round trip;
// under the echo row the backend's answer and the last failure, both when both are known (the
// answer first).
//
// Everything it shows comes from the shared connectivity state and the build's configuration;
// its only state is the echo text, which starts as "Hello from Quillon AI" each time the panel is
// made. A change of the connectivity updates the labels only, so the echo text, its cursor and
// the focus survive. Neither button waits for its call or is disabled while one runs: the
// connectivity controller keeps the newest answer of each kind.
//
// Reads the connectivity controller and the configuration from the provider container, which
// outlives it. Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/connectivity/connectivity_state.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace quillon {

struct ColorScheme;
class ConnectivityController;
class ElidedLabel;
class OverlayHint;
class OverlayStatusDot;
class ProviderContainer;

inline constexpr char kDefaultEchoText[] = "Hello from Quillon AI";

// The status line's label and dot colour.
QString connectionStatusLabel(ConnectionStatus status);
QColor connectionStatusColor(ConnectionStatus status, const ColorScheme& colors);

class DiagnosticsPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr QRgb kConnectedColor = 0xFF3D9A6A;
    static constexpr int kDotGap = 8;
    static constexpr int kRefreshIconSize = 16;
    static constexpr int kRefreshButtonSize = 28;
    static constexpr int kEchoGap = 8;
    static constexpr int kButtonTopGap = 4;
    static constexpr int kHintGap = 6;
    static constexpr int kMinEchoLines = 1;
    static constexpr int kMaxEchoLines = 2;

    // `onFieldTap`: the focus request, run when the echo field is tapped.
    DiagnosticsPanel(ProviderContainer& container, std::function<void()> onFieldTap, QWidget* parent = nullptr);
    ~DiagnosticsPanel() override;

    // The user's actions, as the controls call them.
    void refresh();
    // Sends the echo text without surrounding white space; a blank text sends nothing.
    void sendEcho();

    OverlayStatusDot* statusDot() const { return _dot; }
    ElidedLabel* statusLabel() const { return _status; }
    QToolButton* refreshButton() const { return _refresh; }
    OverlayHint* addressHint() const { return _address; }
    QPlainTextEdit* echoField() const { return _echo; }
    QPushButton* sendButton() const { return _send; }
    OverlayHint* echoHint() const { return _echoHint; }
    OverlayHint* errorHint() const { return _errorHint; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _apply(const ConnectivityState& state);
    void _restyle();

    std::shared_ptr<ConnectivityController> _connectivity;
    std::function<void()> _onFieldTap;
    ConnectionStatus _shownStatus = ConnectionStatus::unknown;
    OverlayStatusDot* _dot = nullptr;
    ElidedLabel* _status = nullptr;
    QToolButton* _refresh = nullptr;
    OverlayHint* _address = nullptr;
    QPlainTextEdit* _echo = nullptr;
    QPushButton* _send = nullptr;
    QWidget* _echoGap = nullptr;
    OverlayHint* _echoHint = nullptr;
    QWidget* _errorGap = nullptr;
    OverlayHint* _errorHint = nullptr;
    ListenerHandle _connectivityListener;
    ListenerHandle _themeListener;
};

}  // namespace quillon
