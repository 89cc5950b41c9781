#include "app/features/floating_ui/widgets/panels/access_code_entry.h"

#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

void setUpPanelScrollColumn(QScrollArea* area, QWidget* content) {
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    // The scroll area fills its widget by default; the panel's own background shows through.
    content->setAutoFillBackground(false);
}

QScrollArea* panelScrollColumn(QWidget* parent, QWidget* content) {
    auto* area = new QScrollArea(parent);
    setUpPanelScrollColumn(area, content);
    return area;
}

AccessCodeEntry::AccessCodeEntry(Fields fields, QWidget* parent) : QScrollArea(parent), _fields(std::move(fields)) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    _code = new QLineEdit(body);
    _code->setObjectName(_fields.key);
    _code->setAccessibleName(_fields.label);
    _code->setPlaceholderText(_fields.label);
    _code->setEchoMode(QLineEdit::Password);
    // Every character drawn as a bullet (U+2022), whatever the platform style would use.
    _code->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    // No prediction, no learning and no smart punctuation for a secret.
    _code->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                               Qt::ImhHiddenText);
    _code->installEventFilter(this);
    connect(_code, &QLineEdit::returnPressed, this, [this] {
        if (_fields.onSubmit) {
            const auto onSubmit = _fields.onSubmit;
            onSubmit();
        }
    });
    _unlock = new OverlayPrimaryAction(body);
    _group = new OverlayFormGroup(
        {.title = QStringLiteral("Unlock"), .children = {new OverlayHint({.text = _fields.hint}, body), _code, _unlock}},
        body);
    column->addWidget(_group);
    column->addStretch(1);
    setUpPanelScrollColumn(this, body);
}

AccessCodeEntry::~AccessCodeEntry() {
    _code->removeEventFilter(this);
    // The code goes with the entry and leaves nothing behind in the field's memory.
    _code->clear();
}

bool AccessCodeEntry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _code && event->type() == QEvent::MouseButtonPress && _fields.onFieldTap) {
        const auto onFieldTap = _fields.onFieldTap;
        onFieldTap();
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace quillon
