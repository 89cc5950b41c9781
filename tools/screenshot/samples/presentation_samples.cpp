// Samples of the slide looks and the presentation studio: the look picker with every look (one
// chosen, and the whole grid disabled as during a draft), the studio as it opens on a captured
// selection, and the studio after a draft with its outline, note and status. The draft goes over
// loopback to the sample backend, which answers with one canned outline.
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_studio_panel.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_picker.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quillon::screenshot {

namespace {

const char kDraftReply[] = R"({"title":"Sleep and memory in students",
  "outline_text":"# Sleep and memory in students\n\n## Why sleep matters\n- Recall depends on sleep after learning\n- Short nights cut recall by a fifth\n\n## What we did\n- Forty students, two nights in the lab\n- Word-pair recall the next morning\n\n## What we found\n- Full nights: best recall\n- Naps helped, but less\n\n## Next steps\n- Older adults\n- Home sleep tracking",
  "slide_count":4,"note":"Guidance noted: Focus on methods","depth":"talking_points","used_llm":false})";

const QString kCaptured = QStringLiteral(
    "We tested forty students over two nights in the sleep lab. Recall of word pairs rose by a fifth after a "
    "full night compared with a short one. Naps helped, but less.");

void buildPicker(QWidget* panel, bool enabled) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(new PresentationTemplatePicker(
        {.selectedId = enabled ? QStringLiteral("forest") : QStringLiteral("midnight"), .enabled = enabled}, panel));
    layout->addStretch(1);
}

void buildStudio(QWidget* panel, bool drafted) {
    auto* backend = new SampleBackend(drafted ? QByteArray(kDraftReply) : QByteArray(), panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new PresentationStudioPanel(
        services->container,
        {.onBack = [] {}, .initialText = kCaptured, .sourceLabel = QStringLiteral("Sleep study.docx (WINWORD.EXE)")});
    layout->addWidget(view);
    services->setParent(view);
    if (!drafted) return;
    view->chooseLook(QStringLiteral("glacier"));
    view->createOutline();
    QCoreApplication::processEvents();
    waitWhile([view] { return view->busy(); });
}

const SampleRegistrar registrar(
    "presentation",
    {
        {"presentation-looks", "the slide-look picker with every look, Forest chosen",
         [](QWidget* panel) { buildPicker(panel, true); }, 380, 0},
        {"presentation-looks-disabled", "the picker while a draft runs: Midnight stays marked, taps are ignored",
         [](QWidget* panel) { buildPicker(panel, false); }, 380, 0},
        {"presentation-studio", "the presentation studio as it opens on a captured selection",
         [](QWidget* panel) { buildStudio(panel, false); }, 400, 760},
        {"presentation-studio-draft", "the studio after a draft: outline, note and status, Glacier chosen",
         [](QWidget* panel) { buildStudio(panel, true); }, 400, 1200},
    });

}  // namespace

}  // namespace quillon::screenshot
