/*
 * Drives the spreadsheet workspace from import to saved result: pick files, inspect the active
 * sheet, check a plan, create the file, download it. Public methods check the state, publish the
 * choice and start a task on the runner; the task awaits the backend, tests that its operation
 * still stands, and publishes the reply through update. A choice that alters what a plan was made
 * for drops the plan, and createFile refuses to run without one. The tool catalogue loads outside
 * the runner and waits in _pendingTools while an operation is running.
 */
#include "app/features/spreadsheet/spreadsheet_controller.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/brindlex_api.h"
#include "app/core/api/upload_source.h"
#include "app/core/files/safe_save_name.h"
#include "app/core/files/save_bytes.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/text.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/spreadsheet/sheet_tools.h"
#include "app/providers.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <utility>

namespace quillon {

namespace {

QString fromUtf8(const char* text) { return QString::fromUtf8(text); }

QStringList textList(const std::vector<std::string>& texts) {
    QStringList out;
    for (const std::string& text : texts) out.append(toQString(text));
    return out;
}

// Keeps absent apart from empty: value_or at the callers replaces only a missing text, so an empty
// one from the backend is shown as it is.
std::optional<QString> optionalText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return toQString(*text);
}

// The one save type offered for a result, by its ending in any case.
FileTypeGroup saveGroupFor(const QString& filename) {
    // The lower-case copy serves the comparison only: "Report.DOCX" gives Word with docx, and
    // "notes.txt" falls to the last branch, Excel with xlsx.
    const QString lower = filename.toLower();
    FileTypeGroup group;
    if (lower.endsWith(QStringLiteral(".pdf"))) {
        group.label = QStringLiteral("PDF");
        group.extensions.append(QStringLiteral("pdf"));
    } else if (lower.endsWith(QStringLiteral(".docx"))) {
        group.label = QStringLiteral("Word");
        group.extensions.append(QStringLiteral("docx"));
    } else if (lower.endsWith(QStringLiteral(".csv"))) {
        group.label = QStringLiteral("CSV");
        group.extensions.append(QStringLiteral("csv"));
    } else {
        group.label = QStringLiteral("Excel");
        group.extensions.append(QStringLiteral("xlsx"));
    }
    return group;
}

// The map is cleared first because changeRequest sends all of it, and names left from the previous
// tool would go along. A tool without options, as the built-in ones are, leaves it empty.
void applyOptionDefaults(SpreadsheetState& s) {
    s.options.clear();
    for (const SheetToolOption& option : s.tool().options) s.options.insert(option.name, option.defaultValue);
}

// Keeps the second workbook apart from the active one, whenever there are two or more.
void ensureSecond(SpreadsheetState& s) {
    const int count = static_cast<int>(s.uploads.size());
    if (count < 2) {
        s.secondIndex.reset();
        return;
    }
    // A valid second workbook is kept; otherwise the first position that is not active is taken.
    // With three workbooks and second 2, making 1 active keeps 2, while making 2 active moves the
    // second to 0.
    if (s.secondIndex && *s.secondIndex != s.primaryIndex && *s.secondIndex >= 0 && *s.secondIndex < count) return;
    s.secondIndex = s.primaryIndex == 0 ? 1 : 0;
}

// What choosing a tool drops: the plan, its changes and the created file.
void dropPlanForToolChange(SpreadsheetState& s) {
    s.plan.reset();
    s.executable = false;
    s.changes.clear();
    s.resultFileId.reset();
}

void setStatus(SpreadsheetState& s, QString status, bool isError = false) {
    s.status = std::move(status);
    s.statusIsError = isError;
}

// The order matters: the tool id is set after the list, and the defaults come last because they
// are read from the tool now chosen.
SpreadsheetState initialState(const QString& contextToolId) {
    SpreadsheetState s;
    s.tools = builtInSheetTools();
    s.toolId = spreadsheetToolFor(contextToolId);
    applyOptionDefaults(s);
    return s;
}

}  // namespace

SpreadsheetController::SpreadsheetController(ProviderContainer& ref, const QString& contextToolId)
    : _ref(ref),
      _state(initialState(contextToolId)),
      _runner(
          [this] {
              // Copies the runner's busy flag into the state. Once it is down, a waiting catalogue
              // goes in too, so listeners see both in one snapshot.
              update([this](SpreadsheetState& s) {
                  s.busy = _runner.busy();
                  if (!s.busy) applyPendingTools(s);
              });
          },
          OperationRunner::Policy::ignoreWhileBusy) {}

// loadToolsTask is not held by the runner, so its token is ended here; a catalogue arriving later
// finds it ended and touches no member.
SpreadsheetController::~SpreadsheetController() { _life.end(); }

// Changes a copy and publishes it once, so listeners never see half a change. The change must not
// call update itself: the outer copy, taken earlier, would overwrite what the inner one published.
void SpreadsheetController::update(const Change& change) {
    SpreadsheetState next = state();
    change(next);
    _state.set(std::move(next));
}

// Called only when idle, from the busy callback or straight from loadToolsTask. That task drops an
// empty catalogue, so front() is valid here. The chosen tool stays if the new list has its id; its
// options go back to the defaults either way, and the copies taken before show whether a plan
// still fits.
void SpreadsheetController::applyPendingTools(SpreadsheetState& s) {
    if (!_pendingTools) return;
    s.tools = std::move(*_pendingTools);
    _pendingTools.reset();
    const QString before = s.toolId;
    const QMap<QString, QString> optionsBefore = s.options;
    if (std::ranges::none_of(s.tools, [&s](const SheetTool& t) { return t.id == s.toolId; })) {
        s.toolId = s.tools.front().id;
    }
    applyOptionDefaults(s);
    // A plan made for another tool or other option values must not be approved as it stands.
    if (s.toolId != before || s.options != optionsBefore) dropPlanForToolChange(s);
}

BrindlexApi& SpreadsheetController::api() { return _ref.read(apiClientProvider); }

// Used when a choice is refused: the state is set again unchanged, so a selector that already
// shows the refused entry can return to the real one.
void SpreadsheetController::republish() { _state.set(state()); }

// The operations go through here, so an exception that leaves a task ends as an error status,
// while plan, uploads and result stay. The body only hands out a task, whose data lives in the
// coroutine's by-value parameters.
void SpreadsheetController::start(OperationRunner::Body body) {
    _runner.start(std::move(body), [this](const OperationRunner::Failure& failure) {
        update([&](SpreadsheetState& s) { setStatus(s, failure.message, true); });
    });
}

SheetChangeRequest SpreadsheetController::changeRequest(const QString& instruction) const {
    const SpreadsheetState& s = state();
    const SheetUpload* active = s.primary();
    QString second;
    // An index out of range or equal to the active one leaves the second id empty, so the active
    // workbook is not sent again as its own partner.
    if (s.secondIndex && *s.secondIndex >= 0 && *s.secondIndex < static_cast<int>(s.uploads.size()) &&
        *s.secondIndex != s.primaryIndex) {
        second = s.uploads[static_cast<std::size_t>(*s.secondIndex)].fileId;
    }
    SheetChangeRequest request;
    request.toolId = s.tool().id.toStdString();
    request.fileId = active ? active->fileId.toStdString() : std::string();
    request.sheet = active ? active->sheet.toStdString() : std::string();
    request.instruction = trimWhiteSpace(instruction).toStdString();
    request.secondFileId = second.toStdString();
    for (auto it = s.options.cbegin(); it != s.options.cend(); ++it) {
        request.options[it.key().toStdString()] = it.value().toStdString();
    }
    return request;
}

// --- Choices ---

void SpreadsheetController::chooseTool(const QString& id) {
    if (state().busy || std::ranges::none_of(state().tools, [&](const SheetTool& t) { return t.id == id; })) return;
    update([&](SpreadsheetState& s) {
        s.toolId = id;
        dropPlanForToolChange(s);
        applyOptionDefaults(s);
    });
}

void SpreadsheetController::chooseActive(int index) {
    if (state().busy || index < 0 || index >= static_cast<int>(state().uploads.size())) {
        republish();
        return;
    }
    update([&](SpreadsheetState& s) {
        s.primaryIndex = index;
        // The new active workbook may be the one chosen as second: with two loaded, making 1
        // active turns the second from 1 to 0.
        ensureSecond(s);
        // The executable flag may stay true; createFile asks for the plan as well, so it starts
        // nothing until the next review.
        s.plan.reset();
    });
    start([this](OperationRunner::Operation op) { return inspectTask(op, false); });
}

void SpreadsheetController::chooseSecond(int index) {
    if (state().busy || index < 0 || index >= static_cast<int>(state().uploads.size()) ||
        index == state().primaryIndex) {
        republish();
        return;
    }
    // Only the active workbook is previewed, so this choice needs no inspection, but the plan was
    // made with the earlier second file and has to go.
    update([&](SpreadsheetState& s) {
        s.secondIndex = index;
        s.plan.reset();
    });
}

void SpreadsheetController::chooseWorksheet(const QString& sheet) {
    const SheetUpload* active = state().primary();
    if (state().busy || !active || !active->sheets.contains(sheet)) {
        republish();
        return;
    }
    update([&](SpreadsheetState& s) {
        s.uploads[static_cast<std::size_t>(s.primaryIndex)].sheet = sheet;
        s.plan.reset();
    });
    start([this](OperationRunner::Operation op) { return inspectTask(op, false); });
}

void SpreadsheetController::chooseOption(const QString& name, const QString& value) {
    if (state().busy) {
        republish();
        return;
    }
    update([&](SpreadsheetState& s) {
        s.options.insert(name, value);
        s.plan.reset();
        s.executable = false;
    });
}

// --- Operations ---

void SpreadsheetController::loadTools() { runDetached(loadToolsTask(_life.token())); }

// Runs without raising busy, so the user can work on with the built-in tools. The catalogue is
// read into a local list first, and entries without an id are left out because tools are chosen by
// id.
QCoro::Task<> SpreadsheetController::loadToolsTask(Liveness::Token life) {
    std::vector<Json> entries;
    try {
        entries = co_await api().sheetTools();
    } catch (...) {
        // Whatever went wrong, the built-in tools stay.
        co_return;
    }
    if (!life) co_return;
    std::vector<SheetTool> tools;
    try {
        for (const Json& entry : entries) {
            SheetTool read = SheetTool::fromJson(entry);
            if (!read.id.isEmpty()) tools.push_back(std::move(read));
        }
    } catch (...) {
        // One entry that cannot be read spoils the catalogue: the built-in tools stay.
        co_return;
    }
    if (tools.empty()) co_return;
    _pendingTools = std::move(tools);
    // While an operation runs its outcome must meet the tools it started with.
    if (_runner.busy()) co_return;
    update([this](SpreadsheetState& s) { applyPendingTools(s); });
}

void SpreadsheetController::importFiles() {
    if (state().busy) return;
    runDetached(pickTask(_runner.watch()));
}

QCoro::Task<> SpreadsheetController::pickTask(OperationRunner::Operation watch) {
    const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
    std::vector<FileTypeGroup> groups;
    FileTypeGroup group;
    group.label = QStringLiteral("Spreadsheets");
    group.extensions = QStringList{QStringLiteral("xlsx"), QStringLiteral("csv")};
    groups.push_back(std::move(group));
    const std::optional<QStringList> chosen = co_await dialogs->openFiles(std::move(groups));
    // Busy is off while the dialog is open, so another operation may have started meanwhile.
    // live() is tested first, because _runner belongs to a controller that may be gone. A
    // cancelled or empty choice ends here without a message.
    if (!watch.live() || !chosen || chosen->isEmpty() || _runner.busy()) co_return;
    const QStringList paths = *chosen;
    start([this, paths](OperationRunner::Operation op) { return importTask(op, paths); });
}

// Uploads one file after another and stops at the first failure, keeping those already stored. If
// the second of three fails, the first joins the list, the third is not sent, and the failure's
// text replaces the "Imported" message. Errors are caught here and not left to the runner, because
// leaving the task would lose the files in added.
QCoro::Task<> SpreadsheetController::importTask(OperationRunner::Operation op, QStringList paths) {
    std::optional<QString> failure;
    std::vector<SheetUpload> added;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        try {
            UploadSource source = UploadSource::fromFile(path);
            std::string filename = name.toStdString();
            std::string kind = "sheets";
            const StoredUpload stored =
                co_await api().importAnalysis(std::move(source), std::move(filename), std::move(kind));
            if (!op) co_return;
            const QString given = QString::fromStdString(stored.filename());
            added.push_back({.fileId = QString::fromStdString(stored.id()),
                             .name = given.isEmpty() ? name : given,
                             .sheets = {},
                             .sheet = {}});
        } catch (const ApiException& error) {
            failure = QString::fromStdString(error.message());
        } catch (const std::exception&) {
            failure = fromUtf8(kUnreadableReplyMessage);
        }
        if (!op) co_return;
        if (failure) break;
    }
    update([&](SpreadsheetState& s) {
        if (!added.empty()) {
            s.uploads.insert(s.uploads.end(), added.begin(), added.end());
            s.primaryIndex = static_cast<int>(s.uploads.size()) - 1;
            ensureSecond(s);
            s.plan.reset();
            s.resultFileId.reset();
            // Counts all loaded workbooks, not just the new ones: one file added to two gives 3.
            const int n = static_cast<int>(s.uploads.size());
            setStatus(s, QStringLiteral("Imported %1. Originals are kept.").arg(sheetFileCount(n)));
        }
        if (failure) setStatus(s, *failure, true);
    });
    if (!failure) {
        co_await inspectTask(op, false);
        co_return;
    }
    // The active workbook is read all the same, but the import's failure stays on the status line.
    try {
        co_await inspectTask(op, true);
    } catch (...) {
    }
}

QCoro::Task<> SpreadsheetController::inspectTask(OperationRunner::Operation op, bool keepStatus) {
    const SpreadsheetState& now = state();
    if (!now.primary()) co_return;
    // The position is fixed and the strings are copied before the await, because the state may be
    // replaced meanwhile. The position stays valid afterwards: uploads are only appended to, and
    // choices are refused while busy.
    const int index = std::clamp(now.primaryIndex, 0, static_cast<int>(now.uploads.size()) - 1);
    std::string fileId = now.uploads[static_cast<std::size_t>(index)].fileId.toStdString();
    std::string sheetName = now.uploads[static_cast<std::size_t>(index)].sheet.toStdString();
    // The reply is read whole before anything changes, so one of the wrong shape changes nothing.
    const SheetInspection read =
        co_await api().inspectSheet(std::move(fileId), std::move(sheetName));
    if (!op) co_return;
    update([&](SpreadsheetState& s) {
        SheetUpload& upload = s.uploads[static_cast<std::size_t>(index)];
        upload.sheets = textList(read.sheets());
        // Without a sheet name in the reply, the chosen one stays.
        if (read.sheet()) upload.sheet = toQString(*read.sheet());
        s.columns = read.columns();
        s.previewRows = read.previewRows();
        s.warnings = textList(read.warnings());
        if (!keepStatus) setStatus(s, optionalText(read.previewText()).value_or(fromUtf8(kSheetsInspected)));
    });
}

void SpreadsheetController::reviewPlan(const QString& instruction) {
    if (state().busy) return;
    if (!state().primary()) {
        update([](SpreadsheetState& s) { setStatus(s, fromUtf8(kSheetsAddWorkbookFirst)); });
        return;
    }
    if (isBlank(instruction)) {
        update([](SpreadsheetState& s) { setStatus(s, fromUtf8(kSheetsDescribeFirst)); });
        return;
    }
    // The label is published before the start, so it is in place when busy goes up.
    update([](SpreadsheetState& s) { s.busyLabel = fromUtf8(kSheetsCheckingLabel); });
    SheetChangeRequest request = changeRequest(instruction);
    start([this, request](OperationRunner::Operation op) { return planTask(op, request); });
}

QCoro::Task<> SpreadsheetController::planTask(OperationRunner::Operation op, SheetChangeRequest request) {
    SheetPlan read = co_await api().planSheetChange(std::move(request));
    if (!op) co_return;
    update([&](SpreadsheetState& s) {
        s.executable = read.executable();
        s.changes = textList(read.changes());
        s.warnings = textList(read.warnings());
        s.resultFileId.reset();
        setStatus(s, s.executable ? fromUtf8(kSheetsReviewResult)
                                  : optionalText(read.summary()).value_or(fromUtf8(kSheetsPlanNeedsMore)));
        // Moved last, because the lines above still read from it. A plan that cannot be executed
        // is stored too, but createFile refuses it.
        s.plan = std::move(read);
    });
}

void SpreadsheetController::createFile(const QString& instruction) {
    const SpreadsheetState& s = state();
    if (s.busy || !s.primary() || !s.plan || !s.executable) return;
    update([](SpreadsheetState& next) { next.busyLabel = fromUtf8(kSheetsCreatingLabel); });
    // The request is built anew from the state. Choosing another tool, workbook, sheet or option
    // drops the plan, so these still match what was reviewed.
    SheetChangeRequest request = changeRequest(instruction);
    start([this, request](OperationRunner::Operation op) { return executeTask(op, request); });
}

QCoro::Task<> SpreadsheetController::executeTask(OperationRunner::Operation op, SheetChangeRequest request) {
    const SheetResultFile read = co_await api().executeSheetChange(std::move(request));
    if (!op) co_return;
    update([&](SpreadsheetState& s) {
        s.resultFileId = toQString(read.id());
        s.resultFilename = optionalText(read.filename()).value_or(fromUtf8(kSheetsDefaultPlanName));
        // Warnings from the plan stay unless the reply brings its own.
        if (read.warnings()) s.warnings = textList(*read.warnings());
        setStatus(s, optionalText(read.previewText()).value_or(fromUtf8(kSheetsCopySaved)));
    });
}

void SpreadsheetController::download() {
    const SpreadsheetState& s = state();
    // Without an id the download would ask for the folder of all files.
    if (s.busy || !s.resultFileId || s.resultFileId->isEmpty()) return;
    const QString fileId = *s.resultFileId;
    const QString filename = s.resultFilename;
    start([this, fileId, filename](OperationRunner::Operation op) { return downloadTask(op, fileId, filename); });
}

QCoro::Task<> SpreadsheetController::downloadTask(OperationRunner::Operation op, QString fileId, QString filename) {
    std::string id = fileId.toStdString();
    // The bytes are fetched before the dialog opens, so a failed download never asks where to
    // save. The operation lasts until the dialog has closed and the file is written, which keeps
    // other choices refused meanwhile.
    const QByteArray bytes = co_await api().downloadUpload(std::move(id));
    if (!op) co_return;
    // The name comes from the backend: only a plain file name reaches the dialog.
    QString name = safeSaveName(filename);
    if (name.isEmpty()) name = fromUtf8(kSheetsDefaultResultName);
    FileTypeGroup group = saveGroupFor(name);
    const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
    const std::optional<QString> path = co_await dialogs->saveLocation(name, std::move(group));
    if (!op) co_return;
    if (!path) {
        update([](SpreadsheetState& s) { setStatus(s, fromUtf8(kSheetsDownloadCancelled)); });
        co_return;
    }
    if (!saveBytes(*path, bytes)) {
        update([&](SpreadsheetState& s) { setStatus(s, QStringLiteral("Could not save ") + *path + u'.', true); });
        co_return;
    }
    update([&](SpreadsheetState& s) {
        setStatus(s, QStringLiteral("Saved ") + *path + QStringLiteral(". The uploaded file was not overwritten."));
    });
}

}  // namespace quillon
