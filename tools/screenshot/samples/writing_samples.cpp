// The writing preview's samples: the Original from a captured selection, a rewrite streaming in,
// the finished rewrite compared word by word, a preview waiting for paste approval, and the
// text-protection mode with its passphrase form.
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_preview.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QVBoxLayout>

namespace quillon::screenshot {

namespace {

constexpr int kPanelWidth = 360;
constexpr int kPanelHeight = 640;

const char* kOriginal =
    "The results shows that the treatment were effective in most of patients, although <b>some</b> did not respond.";
const char* kRevised =
    "The results show that the treatment was effective in most patients, although some did not respond.";

SelectionContext wordContext(bool nativeReplace) {
    return SelectionContext::fromMap({{"text", kOriginal},
                                      {"windowTitle", "Manuscript.docx - Word"},
                                      {"processName", "winword.exe"},
                                      {"appKind", "word"},
                                      {"canNativeReplace", nativeReplace},
                                      {"replaceStrategy", "uia"}});
}

QCoro::Task<> nothingAsync() { co_return; }
QCoro::Task<QString> noCapture() { co_return QString(); }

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

SelectionSession captured(bool nativeReplace = true) {
    return SelectionSession().copyWith({.phase = SelectionPhase::captured, .context = wordContext(nativeReplace)});
}

void buildIdle(QWidget* panel) { place(panel, writingFields(captured())); }

void buildStreaming(QWidget* panel) {
    const SelectionSession session = captured().copyWith(
        {.phase = SelectionPhase::preview, .previewText = QStringLiteral("The results show that the treatment was")});
    place(panel, writingFields(session, false, true));
}

void buildDiff(QWidget* panel) {
    const SelectionSession session =
        captured().copyWith({.phase = SelectionPhase::preview, .previewText = QString::fromUtf8(kRevised)});
    place(panel, writingFields(session, true));
}

void buildPaste(QWidget* panel) {
    const SelectionSession session = captured(false).copyWith(
        {.phase = SelectionPhase::awaitingPasteApproval,
         .previewText = QString::fromUtf8(kRevised),
         .errorCode = QStringLiteral("paste_required"),
         .errorMessage =
             QStringLiteral("Native replace is not available. Confirm a controlled paste into the original window.")});
    place(panel, writingFields(session));
}

void buildProtect(QWidget* panel) {
    WritingPreview* view = place(panel, writingFields(captured()));
    view->toolPicker()->choose(QString::fromLatin1(kProtectToolId));
}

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
      kPanelHeight}});

}  // namespace

}  // namespace quillon::screenshot
