/*
 * Builds two blocks, a passphrase form and a result preview, and fills them from one set of fields
 * on each apply(). The constructor makes the widgets once under the body it is given and leaves
 * placing them to the caller. After that, apply() shows, hides and updates them: the form follows
 * the mode alone, while the preview also needs a result to show.
 */
#include "app/features/floating_ui/widgets/workspaces/research/writing_protection.h"

#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/panels/secure_text_form.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_pane.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

namespace {

constexpr int kItemGap = 8;
constexpr int kHintGap = 6;

}  // namespace

WritingProtection::WritingProtection(QPlainTextEdit* source, QWidget* body) {
    _formBlock = new QWidget(body);
    auto* formColumn = new QVBoxLayout(_formBlock);
    formColumn->setContentsMargins(0, kItemGap, 0, 0);
    formColumn->setSpacing(0);
    _form = new SecureTextForm(source, {}, _formBlock);
    _form->setObjectName(QStringLiteral("writing-secure-form"));
    formColumn->addWidget(_form);

    _previewBlock = new QWidget(body);
    auto* previewColumn = new QVBoxLayout(_previewBlock);
    previewColumn->setContentsMargins(0, kItemGap + 4, 0, 0);
    previewColumn->setSpacing(kHintGap);
    previewColumn->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Preview")}, _previewBlock));
    _preview = new WritingPane(_previewBlock);
    _preview->setObjectName(QStringLiteral("writing-protect-preview"));
    previewColumn->addWidget(_preview);
}

void WritingProtection::apply(Fields fields) {
    OverlayChildList::setShown(_formBlock, fields.shown);
    if (fields.shown) {
        // Moved into a local so the lambda can hold its own copy, which may be called after this
        // call has ended. A failure without a code is reported as crypto_failed, and an empty
        // handler is skipped.
        const auto onError = std::move(fields.onError);
        _form->apply({.text = std::move(fields.text),
                      .busy = fields.busy,
                      .onFieldTap = std::move(fields.onFieldTap),
                      .onBegin = std::move(fields.onBegin),
                      .onResult = std::move(fields.onResult),
                      // Bound to the shell, not to the preview: a form that goes mid-run still reports.
                      .onError = [onError](const std::optional<QString>& code, const QString& message) {
                          if (onError) onError(code.value_or(QStringLiteral("crypto_failed")), message);
                      }});
    }
    // shown and preview are still intact here, since only text and the callbacks were moved out
    // above. A leftover result stays hidden once the mode is off.
    const bool preview = fields.shown && fields.preview.has_value();
    OverlayChildList::setShown(_previewBlock, preview);
    if (preview) _preview->apply({.text = *fields.preview, .highlighted = true, .maxHeight = kPreviewMaxHeight});
}

}  // namespace quillon
