// The writing preview's samples: the Original from a captured selection, a rewrite streaming in,
// the finished rewrite compared word by word, a preview waiting for paste approval, the
// text-protection mode with its passphrase form, and an uploaded manuscript: sectioned, with its
// scope picker, or short, with the file it came from. The manuscripts come from the samples'
// loopback socket (sample_backend.h): one canned reply serves the upload and the reading.
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_preview.h"
#include "app/providers.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QFile>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace quillon::screenshot {

namespace {

// Private to this file through the unnamed namespace, as are wordContext() and place(), whose
// names also occur in the workbench samples.
constexpr int kPanelWidth = 360;
constexpr int kPanelHeight = 640;
// Tall enough for every chip and the note under them.
constexpr int kManuscriptPanelHeight = 760;

// Contains the errors that the rewrite corrects, plus a <b> tag that should appear as typed.
const char* kOriginal =
    "The results shows that the treatment were effective in most of patients, although <b>some</b> did not respond.";
// Differs from kOriginal in a few words, so the comparison has something to mark: "shows" becomes
// "show", "were" becomes "was", "most of patients" becomes "most patients", and the tags go. The
// partial text in buildStreaming() is the start of this sentence, so edit them together.
const char* kRevised =
    "The results show that the treatment was effective in most patients, although some did not respond.";

// Puts kOriginal in as the selected text, which makes it the left side of the comparison. The flag
// says whether the source app can be edited directly.
SelectionContext wordContext(bool nativeReplace) {
    return SelectionContext::fromMap({{"text", kOriginal},
                                      {"windowTitle", "Manuscript.docx - Word"},
                                      {"processName", "winword.exe"},
                                      {"appKind", "word"},
                                      {"canNativeReplace", nativeReplace},
                                      {"replaceStrategy", "uia"}});
}

// The co_return is what makes this a coroutine, and so lets it return the task type the callbacks
// need. It never suspends, so a caller that awaits it goes straight on.
QCoro::Task<> nothingAsync() { co_return; }
// Stands in for capturing from another window: it finishes at once with a default QString and
// reads nothing.
QCoro::Task<QString> noCapture() { co_return QString(); }

// The two flags are both bool and easy to swap: diff comes first, running second. The callbacks
// only return finished tasks, so pressing a button changes nothing in the session. onRun has its
// own lambda because it takes a QString, which it drops.
WritingPreview::Fields writingFields(SelectionSession session, bool diff = false, bool running = false) {
    const auto idle = [] { return nothingAsync(); };
    return {.session = std::move(session),
            .writingToolId = QStringLiteral("qx_academic_polish"),
            .showWritingDiff = diff,
            .runInProgress = running,
            .onBack = [] {},
            .onRun = [](QString) { return nothingAsync(); },
            .onCaptureSource = [] { return noCapture(); },
            .onApply = idle,
            .onConfirmPaste = idle,
            .onCopy = idle,
            .onCancel = idle};
}

// The Abstract and Methods of a long paper, with a supplement whose name matches no scope.
const char kSectionedReply[] = R"({"id":"m1","file_id":"m1","filename":"sleep-and-recall-v3.docx",)"
    R"("text":"Abstract\nSleep after learning is thought to support recall.\nMethods\nEighty-four first-year students )"
    R"(learned word pairs.\nResults\nRecall after a nap did not differ.\nDiscussion\nNaps may be too short.\n)"
    R"(Supplementary tables\nTable S1.","char_count":24180,"sections":[)"
    R"({"name":"Abstract","text":"Sleep after learning is thought to support recall, yet trials in students are few. )"
    R"(We tested whether a short nap improves next-day recall of word pairs.","char_count":9800},)"
    R"({"name":"Methods","text":"Eighty-four first-year students learned word pairs.","char_count":6100},)"
    R"({"name":"Results","text":"Recall after a nap did not differ.","char_count":3900},)"
    R"({"name":"Discussion","text":"Naps may be too short.","char_count":3200},)"
    R"({"name":"Supplementary tables","text":"Table S1.","char_count":1180}]})";
// Carries both id and file_id with the same value, since one body answers the upload as well as
// the reading. The empty sections list leaves nothing to offer as scopes.
const char kShortReply[] = R"({"id":"m2","file_id":"m2","filename":"cover-letter.txt",)"
    R"("text":"Dear Editor, we submit our manuscript on sleep and recall for consideration as a short report.",)"
    R"("char_count":96,"sections":[]})";

// For samples whose state comes entirely from the given fields. It starts no SampleBackend and the
// base URL is a fixed loopback one, so a sample that needs a reply must go through
// buildManuscript() instead.
WritingPreview* place(QWidget* panel, WritingPreview::Fields fields) {
    auto* services = new SampleServices("http://127.0.0.1:9", panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new WritingPreview(services->container, std::move(fields));
    layout->addWidget(view);
    // The container goes after the view, among the view's own children.
    services->setParent(view);
    return view;
}

// The common starting point: a captured phase with a context. The other builders call copyWith()
// on the result and name only what changes, so they rely on the context being carried over.
SelectionSession captured(bool nativeReplace = true) {
    return SelectionSession().copyWith({.phase = SelectionPhase::captured, .context = wordContext(nativeReplace)});
}

void buildIdle(QWidget* panel) { place(panel, writingFields(captured())); }

// The false, true pair means no comparison but a run in progress.
void buildStreaming(QWidget* panel) {
    const SelectionSession session = captured().copyWith(
        {.phase = SelectionPhase::preview, .previewText = QStringLiteral("The results show that the treatment was")});
    place(panel, writingFields(session, false, true));
}

// The comparison needs both texts: the Original from the captured context and the rewrite from
// previewText.
void buildDiff(QWidget* panel) {
    const SelectionSession session =
        captured().copyWith({.phase = SelectionPhase::preview, .previewText = QString::fromUtf8(kRevised)});
    place(panel, writingFields(session, true));
}

// Starts from captured(false), so the context agrees with the message that native replace is not
// available.
void buildPaste(QWidget* panel) {
    const SelectionSession session = captured(false).copyWith(
        {.phase = SelectionPhase::awaitingPasteApproval,
         .previewText = QString::fromUtf8(kRevised),
         .errorCode = QStringLiteral("paste_required"),
         .errorMessage =
             QStringLiteral("Native replace is not available. Confirm a controlled paste into the original window.")});
    place(panel, writingFields(session));
}

// Uploads `file` through the fake dialog, read by a backend that answers `reply`.
void buildManuscript(QWidget* panel, const char* reply, const char* file) {
    // Started first because the services need its base URL. place() cannot be used here: it builds
    // its own services and leaves no chance to override the dialogs before the view exists.
    auto* backend = new SampleBackend(QByteArray(reply), panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    const QString path = services->folder.filePath(QString::fromLatin1(file));
    QFile manuscript(path);
    // The content is only filler for the upload. The text and file name in the reply are fixed
    // beforehand, so they do not depend on these bytes.
    if (manuscript.open(QIODevice::WriteOnly)) manuscript.write("A manuscript.\n");
    auto dialogs = std::make_shared<FakeFileDialogService>();
    dialogs->answerWith(path);
    services->container.overrideWithValue<FileDialogService>(fileDialogProvider, dialogs);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // A default session holds no captured selection, so the text on show has to come from the
    // upload.
    auto* view = new WritingPreview(services->container, writingFields(SelectionSession()));
    layout->addWidget(view);
    // Moved under the view for the same reason as in place(): the container must still exist while
    // the view's destructor runs.
    services->setParent(view);
    // click() runs the connected handlers before it returns, so the dialog's answer and the
    // override have to be set by now.
    view->uploadButton()->click();
    // The reply arrives through the event loop after the click. Returning before a file name is
    // set would picture the panel without its manuscript.
    waitWhile([view] { return !view->fileName().has_value(); });
}

// The reply's section counts add up to its total: 9800 + 6100 + 3900 + 3200 + 1180 = 24180. They
// are stated figures, far above the length of the short texts, so the manuscript counts as long
// without a long literal.
void buildScopes(QWidget* panel) { buildManuscript(panel, kSectionedReply, "sleep-and-recall-v3.docx"); }

void buildSourceFile(QWidget* panel) { buildManuscript(panel, kShortReply, "cover-letter.txt"); }

// Begins with the polish tool from writingFields() and switches through the picker, so the mode is
// entered by the route a choice in the picker takes. The view must already be built for that.
void buildProtect(QWidget* panel) {
    WritingPreview* view = place(panel, writingFields(captured()));
    view->toolPicker()->choose(QString::fromLatin1(kProtectToolId));
}

// Runs at static initialization, like the other registrars. Only the scopes sample uses the taller
// panel, 760 instead of 640, to leave room for its chips.
const SampleRegistrar registrar(
    "writing",
    {{"writing-idle", "the Original from a captured selection, every control ready", buildIdle, kPanelWidth,
      kPanelHeight},
     {"writing-streaming", "a rewrite streaming in: busy banner, actions held back", buildStreaming, kPanelWidth,
      kPanelHeight},
     {"writing-diff", "the finished rewrite compared word by word with the Original", buildDiff, kPanelWidth,
      kPanelHeight},
     {"writing-paste", "a rewrite for an app that cannot be edited directly: Confirm paste", buildPaste,
      kPanelWidth, kPanelHeight},
     {"writing-protect", "the text-protection mode: the passphrase form under the text", buildProtect, kPanelWidth,
      kPanelHeight},
     {"writing-scopes", "a long sectioned manuscript opened on its Abstract, with the scope chips", buildScopes,
      kPanelWidth, kManuscriptPanelHeight},
     {"writing-source-file", "a short manuscript in the Original, with the file it came from", buildSourceFile,
      kPanelWidth, kPanelHeight}});

}  // namespace

}  // namespace quillon::screenshot
