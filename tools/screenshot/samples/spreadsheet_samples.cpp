// Samples of the spreadsheet workspace: as it opens, with two workbooks imported and the
// active one's columns and preview shown, and with a plan under review. The imports go over
// loopback to the sample backend, whose one reply serves the import, the inspect and the plan;
// the workbooks are real files in the sample's folder, picked through the fake dialogs.
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/workspaces/studios/spreadsheet_workspace.h"
#include "app/providers.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QCoreApplication>
#include <QFile>
#include <QVBoxLayout>

#include <memory>

namespace quillon::screenshot {

namespace {

// An empty "filename" leaves each workbook named after its file.
const char kSheetReply[] = R"({"id":"file-1","filename":"","sheets":["Staff","Budget"],"sheet":"Staff",
  "columns":[{"letter":"A","name":"Staff ID","type":"text"},{"letter":"B","name":"Name","type":"text"},
             {"letter":"C","name":"Department","type":"text"},{"letter":"D","name":"Amount","type":"number"}],
  "preview_rows":[{"row":2,"cells":["S-001","Ann Lee","Finance",120]},{"row":3,"cells":["S-002","Bo Chen","Research",80.5]},
                  {"row":4,"cells":["S-003","Cy Diaz","Finance",null]}],
  "warnings":["Row 4 has no Amount."],
  "preview_text":"Staff: 5 row(s), 4 column(s). The upload was not changed.",
  "executable":true,"summary":"Data Cleaner on Staff: Trim the names and standardise the departments",
  "changes":["Read 5 row(s) of Staff.","Trim spaces in 3 cell(s).","Write the result to a new file; the upload stays unchanged."]})";

enum class SheetsState { empty, twoWorkbooks, plan };

void buildSheets(QWidget* panel, SheetsState state) {
    auto* backend = new SampleBackend(state == SheetsState::empty ? QByteArray() : QByteArray(kSheetReply), panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto dialogs = std::make_shared<FakeFileDialogService>();
    services->container.overrideWithValue<FileDialogService>(fileDialogProvider, dialogs);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new SpreadsheetWorkspace(services->container, {.onBack = [] {}});
    layout->addWidget(view);
    services->setParent(view);
    if (state == SheetsState::empty) return;
    QStringList paths;
    for (const char* name : {"Staff register 2025.xlsx", "Staff register 2026.xlsx"}) {
        const QString path = services->folder.filePath(QString::fromUtf8(name));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write("sample");
        paths.append(path);
    }
    dialogs->answerWithFiles(paths);
    view->importFiles();
    QCoreApplication::processEvents();
    waitWhile([view] { return view->uploads().size() < 2 || view->busy() || view->columns().empty(); });
    if (state == SheetsState::plan) {
        view->instructionField()->setPlainText(QStringLiteral("Trim the names and standardise the departments"));
        view->reviewPlan();
        QCoreApplication::processEvents();
        waitWhile([view] { return view->busy() || !view->plan(); });
    }
}

const SampleRegistrar registrar(
    "spreadsheet",
    {
        {"sheets-empty", "the spreadsheet workspace as it opens: the tools and no workbook",
         [](QWidget* panel) { buildSheets(panel, SheetsState::empty); }, 380, 760},
        {"sheets-two-workbooks", "two workbooks imported, the active one's columns and preview",
         [](QWidget* panel) { buildSheets(panel, SheetsState::twoWorkbooks); }, 380, 1240},
        {"sheets-plan", "a plan of the data cleaner under review",
         [](QWidget* panel) { buildSheets(panel, SheetsState::plan); }, 380, 1480},
    });

}  // namespace

}  // namespace quillon::screenshot
