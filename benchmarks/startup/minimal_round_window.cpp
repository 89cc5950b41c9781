// The peer the start-up and idle-memory figures are measured against: the least a Qt Widgets
// program does to show one round window like the orb (frameless, translucent, always on top,
// a painted disc). It links only Qt Widgets and takes no arguments.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

constexpr int kSide = 56;

class RoundWindow : public QWidget {
public:
    RoundWindow() {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        setAttribute(Qt::WA_TranslucentBackground);
        resize(kSide, kSide);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x67, 0x50, 0xa4));
        painter.drawEllipse(rect());
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    RoundWindow window;
    window.show();
    return QApplication::exec();
}
