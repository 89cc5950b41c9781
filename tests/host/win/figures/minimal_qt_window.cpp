// The smallest Qt Widgets program that shows a window like the orb's: frameless, topmost, never
// taking the focus. Its first paint renames the window, which the start harness waits for.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class FirstFrameWindow : public QWidget {
public:
    FirstFrameWindow() {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle(QStringLiteral("waiting"));
        setGeometry(100, 100, 56, 56);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x2a, 0x9d, 0x8f));
        painter.drawEllipse(rect());
        if (!_painted) {
            _painted = true;
            setWindowTitle(QStringLiteral("painted"));
        }
    }

private:
    bool _painted = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    FirstFrameWindow window;
    window.show();
    return application.exec();
}
