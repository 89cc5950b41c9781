// Samples of the research workspaces: the design workspace idle with a pasted proposal, busy
// with its run under way, with a refused run's error, and with an advisory review. The backend
// is the samples' loopback socket (sample_backend.h) that either never answers (busy) or answers
// one canned review, so the views go through their real run.
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/workspaces/research/design_workspace.h"
#include "app/providers.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace quillon::screenshot {

namespace {

const QString kProposal = QStringLiteral(
    "We ask whether a four-week sleep-hygiene programme improves recall in first-year students. Two cohorts of 40 "
    "students each; the outcome is a word-list recall test at week four.");

const char kReview[] =
    "## Bias and validity\n\n**Source:** pasted text (34 words)\n\n**Discipline:** cognitive psychology\n\n"
    "- Selection bias: volunteers may sleep better already; record baseline sleep.\n"
    "- Measurement bias: the recall tester should not know the cohort.\n"
    "- Two cohorts of 40 give 80% power only for a large effect (d = 0.63).\n\n"
    "| Threat | Mitigation |\n|---|---|\n| Attrition | Over-recruit by 15% |\n| Contamination | Separate halls |\n";

enum class DesignState { idle, busy, error, review };

void buildDesign(QWidget* panel, DesignState state) {
    Json reply;
    reply["text"] = kReview;
    auto* backend = new SampleBackend(state == DesignState::review ? QByteArray::fromStdString(reply.dump()) : QByteArray(),
                                      panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new DesignWorkspace(services->container,
                                     {.onBack = {}, .onFieldTap = {}, .toolId = QStringLiteral("qx_bias_validity_checker"),
                                      .initialText = state == DesignState::error ? QString() : kProposal});
    layout->addWidget(view);
    // The container goes after the view, among the view's own children.
    services->setParent(view);
    view->disciplineField()->setText(QStringLiteral("cognitive psychology"));
    if (state == DesignState::idle) return;
    view->runButton()->click();
    if (state != DesignState::review) return;
    // The review arrives over loopback within a few turns of the event loop.
    QDeadlineTimer deadline(5000);
    while (view->busy() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

const SampleRegistrar registrar(
    "research",
    {
        {"design-idle", "the research design workspace with a pasted proposal and a discipline",
         [](QWidget* panel) { buildDesign(panel, DesignState::idle); }, 380, 720},
        {"design-busy", "the research design workspace while its review runs: controls disabled, banner shown",
         [](QWidget* panel) { buildDesign(panel, DesignState::busy); }, 380, 720},
        {"design-error", "the research design workspace after a run with nothing to review",
         [](QWidget* panel) { buildDesign(panel, DesignState::error); }, 380, 720},
        {"design-review", "the research design workspace with an advisory review in its box",
         [](QWidget* panel) { buildDesign(panel, DesignState::review); }, 380, 900},
    });

}  // namespace

}  // namespace quillon::screenshot
