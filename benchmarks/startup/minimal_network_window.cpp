// The second peer of the idle-memory figures: what any program must hold that keeps its window at
// the size of the largest panel, as ours does so a panel opens without the window growing, and
// asks the backend for something from the start, as ours asks for the saved meetings. The least
// Qt program that shows the round window at that size and makes one Qt Network request, whose
// reply it reads and drops. It links only Qt Widgets and Qt Network.
//
//   minimal_network_window WIDTH HEIGHT URL
#include "benchmarks/startup/round_window.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    bool wide = false;
    bool tall = false;
    const int width = arguments.value(1).toInt(&wide);
    const int height = arguments.value(2).toInt(&tall);
    const QUrl url(arguments.value(3));
    if (!wide || !tall || width < 1 || height < 1 || !url.isValid() || url.scheme() != QLatin1String("http")) {
        std::fprintf(stderr, "usage: minimal_network_window WIDTH HEIGHT http://...\n");
        return 2;
    }
    quillon::bench::RoundWindow window(QSize(width, height));
    window.show();
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        reply->readAll();
        reply->deleteLater();
    });
    return QApplication::exec();
}
