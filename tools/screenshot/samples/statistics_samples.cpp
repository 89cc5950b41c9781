// Samples of the data workspace's two sides: the statistics workspace in the split layout with a
// visualiser result and its chart, the same workspace on a low panel (one column) after the
// dataset's inspection, and the Sheets side with the mode switch above it. The sample backend's
// one reply serves the upload, the inspection and the run; the chart is drawn here.
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/workspaces/studios/data_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_workspace.h"
#include "app/providers.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace quillon::screenshot {

namespace {

// Drives the data workspace through a real upload and, for the split sample, a real run, with the
// chart drawn here and sent as base64 inside the backend's reply. histogramPng() paints the chart,
// reply() wraps it in the JSON, and buildStatistics() feeds that to the workspace and waits for
// each step to arrive. The file dialog is a fake that answers with a small CSV written to the
// sample's folder. buildSheetsMode() only opens the same workspace with a spreadsheet tool and
// sends no file.
QByteArray histogramPng() {
    QImage image(480, 260, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The counts add up to 52, the n stated in the text of reply(true).
    const int counts[] = {2, 5, 9, 14, 11, 7, 3, 1};
    painter.setPen(QColor(60, 60, 60));
    painter.drawLine(40, 220, 460, 220);
    painter.drawLine(40, 20, 40, 220);
    for (int i = 0; i < 8; ++i) {
        // Thirteen pixels per count: the tallest bar is 14 * 13 = 182 high and starts at y = 38,
        // below the top of the axis at 20. A count above 15 would rise past the axis.
        const int h = counts[i] * 13;
        // Bars are 46 wide at a step of 51, so the eighth spans 405 to 451 and stays inside the
        // axis, which ends at 460.
        painter.fillRect(QRect(48 + i * 51, 220 - h, 46, h), QColor(66, 114, 196));
    }
    painter.drawText(QRect(40, 228, 420, 24), Qt::AlignCenter, QStringLiteral("age"));
    // Painting has to be finished before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One body for the upload, the inspection and the run, so the file's id and name sit beside the
// result's text and content. The columns differ on purpose in what they carry: "score" has no
// inferred role, "site" has only a name, and one score is null, so the view is also shown with
// partial data.
QByteArray reply(bool chart) {
    Json content = {
        {"columns", Json::array({Json{{"name", "age"}, {"dtype", "int64"}, {"inferred_role", "continuous"}},
                                 Json{{"name", "sex"}, {"dtype", "object"}, {"inferred_role", "categorical"}},
                                 Json{{"name", "score"}, {"dtype", "float64"}},
                                 Json{{"name", "site"}}})},
        {"preview", Json::array({Json{{"age", 34}, {"sex", "f"}, {"score", 12.5}, {"site", "North"}},
                                 Json{{"age", 29}, {"sex", "m"}, {"score", nullptr}, {"site", "South"}},
                                 Json{{"age", 41}, {"sex", "f"}, {"score", 9.0}, {"site", "North"}}})},
        {"warnings", Json::array({"score has 1 missing value (kept, not dropped)."})},
    };
    // Only the split sample gets a chart, and buildStatistics() waits for one only in that case;
    // the two conditions have to stay in step.
    if (chart) content["image_png_base64"] = histogramPng().toBase64().toStdString();
    const Json body = {
        {"id", "file-1"},
        {"filename", "trial_scores.csv"},
        {"text", chart ? "## Histogram of age\n\n| bin | count |\n|---|---|\n| 20–30 | 7 |\n| 30–40 | 23 |\n| 40–50 | 10 |\n\n"
                         "n = 52; 0 missing."
                       : "## Dataset\n\n| column | dtype | missing |\n|---|---|---|\n| age | int64 | 0 |\n| sex | object | 0 |\n"
                         "| score | float64 | 1 |\n| site | object | 0 |"},
        {"content", content},
    };
    return QByteArray::fromStdString(body.dump());
}

// `split` picks the tool, the reply and whether a run follows the inspection. It is not passed to
// the workspace, so the layout itself does not come from this flag; the two samples are registered
// with different heights, 820 and 520.
void buildStatistics(QWidget* panel, bool split) {
    auto* backend = new SampleBackend(reply(split), panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto dialogs = std::make_shared<FakeFileDialogService>();
    // Overridden before the workspace is created, so the workspace finds the fake when it asks for
    // the file dialog.
    services->container.overrideWithValue<FileDialogService>(fileDialogProvider, dialogs);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString tool = split ? QStringLiteral("qx_scientific_visualiser") : QStringLiteral("qx_dataset_inspector");
    // Inside the data workspace, so the header carries its Stats/Sheets switch.
    auto* data = new DataWorkspace(services->container, {.onBack = [] {}, .toolId = tool});
    layout->addWidget(data);
    // The workspace uses the container inside the services, so they become its child and are
    // deleted after its own destructor has run.
    services->setParent(data);
    StatisticsWorkspace* view = data->statistics();
    const QString path = services->folder.filePath(QStringLiteral("trial_scores.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write("age,sex,score,site\n34,f,12.5,North\n");
    // Closing writes the buffered text to disk, so the upload does not find an empty file.
    file.close();
    // The answer must be set before upload() asks for a file.
    dialogs->answerWith(path);
    view->upload();
    QCoreApplication::processEvents();
    // Not being busy is also true before the work starts, so the wait asks for the columns as
    // well; they come from the "columns" entry of the reply.
    waitWhile([view] { return view->busy() || view->columns().empty(); });
    if (!split) return;
    // "age" is one of the columns in the reply, and the field has to be filled before the run.
    view->setFieldText(QStringLiteral("x"), QStringLiteral("age"));
    view->run();
    QCoreApplication::processEvents();
    waitWhile([view] { return view->busy() || !view->chartPng(); });
}

// Nothing is uploaded and nothing is waited for: the sample shows the workspace as it opens, and
// the tool id alone selects the Sheets side.
void buildSheetsMode(QWidget* panel) {
    auto* backend = new SampleBackend(QByteArray(), panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new DataWorkspace(services->container, {.onBack = [] {}, .toolId = QStringLiteral("data_cleaner")});
    layout->addWidget(view);
    services->setParent(view);
}

const SampleRegistrar registrar(
    "statistics",
    {
        {"stats-split", "the statistics workspace split in two: a visualiser run with its result and chart",
         [](QWidget* panel) { buildStatistics(panel, true); }, 380, 820},
        {"stats-narrow", "a low panel: configuration and results in one column after the inspection",
         [](QWidget* panel) { buildStatistics(panel, false); }, 380, 520},
        {"data-sheets", "the data workspace in Sheets mode, the mode switch above the spreadsheet workspace",
         [](QWidget* panel) { buildSheetsMode(panel); }, 380, 760},
    });

}  // namespace

}  // namespace quillon::screenshot
