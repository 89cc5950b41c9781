/*
 * Builds the command menu at construction and, on a later request, hangs the same menu on a tray
 * icon. Menu entries and icon clicks both end in the actionChosen signal, so a listener need not
 * know which was used.
 */
#include "host/portable/portable_tray.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace quillon::host {

namespace {

constexpr int kIconSizePx = 64;
// The product's seed colour, so the tray shows the same teal as the orb.
constexpr QRgb kIconColour = 0xFF0F766E;

// Draws a disc 60 pixels across, leaving 2 transparent pixels on each side of the 64 so that the
// smoothed edge is not cut off.
QIcon trayIcon() {
    QPixmap pixmap(kIconSizePx, kIconSizePx);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kIconColour));
    painter.drawEllipse(QRectF(2, 2, kIconSizePx - 4, kIconSizePx - 4));
    return QIcon(pixmap);
}

}  // namespace

PortableTray::PortableTray(QObject* parent) : QObject(parent), _menu(std::make_unique<QMenu>()) {
    // The null label marks the separator and must be tested before the strings are converted.
    const struct {
        const char* label;
        const char* action;
    } entries[] = {{"Show", "show"}, {"Hide", "hide"}, {"Settings", "settings"}, {nullptr, nullptr}, {"Exit", "exit"}};
    for (const auto& entry : entries) {
        if (entry.label == nullptr) {
            _menu->addSeparator();
            continue;
        }
        const QString action = QString::fromLatin1(entry.action);
        QObject::connect(_menu->addAction(QString::fromLatin1(entry.label)), &QAction::triggered, this,
                         [this, action] { Q_EMIT actionChosen(action); });
    }
}

void PortableTray::placeIcon() {
    if (_iconPlaced) return;
    // Set before the desktop is asked, so that a desktop without a tray is not asked again.
    _iconPlaced = true;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        _icon = new QSystemTrayIcon(trayIcon(), this);
        _icon->setToolTip(QStringLiteral("Quillon AI"));
        _icon->setContextMenu(_menu.get());
        QObject::connect(_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                Q_EMIT actionChosen(QStringLiteral("show"));
            }
        });
        _icon->show();
    }
}

// Left to its parent, the icon would be deleted by the QObject base, after the member _menu is
// already gone.
PortableTray::~PortableTray() {
    // The icon goes before the menu it shows.
    delete _icon;
    _icon = nullptr;
}

}  // namespace quillon::host
