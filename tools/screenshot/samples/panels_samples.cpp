// Samples of the panels: the secure-text form below a source box, as the writing preview shows
// it, in encrypt mode, in decrypt mode with one passphrase shown, and busy.
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/panels/secure_text_form.h"
#include "tools/screenshot/sample_views.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillon::screenshot {

namespace {

// Draws the secure-text form under a source box in three states, without a server or services.
// Each sample is described by a Sample value, and buildForm turns it into widgets: the source box
// first, as the form takes a pointer to it, then the form's fields, and last the passphrase
// display and the busy state. The form's own action is not pressed, so nothing is encrypted or
// decrypted while a sample is built.
const QString kPlainSample = QStringLiteral(
    "Participants 14 and 22 withdrew after the second visit; their interview notes stay with the study lead.");
// The pieces join into one string without breaks; an added space or line break would become part
// of the block.
const QString kCipherSample = QStringLiteral(
    "BRINDLEX-ENC-V1:eyJ2IjoxLCJrZGYiOiJhcmdvbjJpZCIsIm0iOjE5NDU2LCJ0IjoyLCJwIjoxLCJzYWx0IjoiNldNMlJSVU9qQXl4K3pyeUlYK1dW"
    "UT09Iiwibm9uY2UiOiJpUkpDRjFrNktldWVrOWJxIiwiZGF0YSI6IjBiaGFPME5JS3hGdHFPYzJicmZmbTBkTkxNMU1mSmF2NFQ3YjJweVZITGFIWDli"
    "KzFvYlRnZz09In0=");

// Each member has a default, so a sample names only what differs.
struct Sample {
    QString source = {};
    QString passphrase = {};
    QString confirmation = {};
    bool busy = false;
    bool showPassphrase = false;
};

void buildForm(QWidget* panel, const Sample& sample) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(new OverlaySectionLabel({.text = "Text"}));
    auto* source = new QPlainTextEdit(sample.source);
    source->setFixedHeight(84);
    layout->addWidget(source);
    auto* form = new SecureTextForm(source, {.text = sample.source});
    form->passphraseField()->setText(sample.passphrase);
    form->confirmField()->setText(sample.confirmation);
    // Only the passphrase's toggle is clicked. This comes before the busy state because a disabled
    // button ignores click().
    if (sample.showPassphrase) form->showToggle(form->passphraseField())->click();
    // The text is passed again because apply() receives a whole new set of fields, not just the
    // busy flag.
    if (sample.busy) form->apply({.text = sample.source, .busy = true});
    layout->addWidget(form);
    layout->addStretch(1);
}

// The first entry's confirmation stops at "harb", so it shows a confirmation that does not match
// yet.
const SampleRegistrar registrar(
    "panels",
    {
        {"secure-text-encrypt", "the secure-text form on plain text: encrypt mode with the confirmation",
         [](QWidget* panel) { buildForm(panel, {.source = kPlainSample, .passphrase = "harbour", .confirmation = "harb"}); }},
        {"secure-text-decrypt", "the secure-text form on an encrypted block: decrypt mode, the passphrase shown",
         [](QWidget* panel) {
             buildForm(panel, {.source = kCipherSample, .passphrase = "harbour lights", .showPassphrase = true});
         }},
        {"secure-text-busy", "the secure-text form while its owner is busy: everything disabled",
         [](QWidget* panel) {
             buildForm(panel, {.source = kPlainSample, .passphrase = "harbour", .confirmation = "harbour", .busy = true});
         }},
    });

}  // namespace

}  // namespace quillon::screenshot
