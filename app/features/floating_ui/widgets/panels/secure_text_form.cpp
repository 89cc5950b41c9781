/*
 * Builds a form with two mode buttons, a passphrase field, its confirmation and a run button, and
 * drives one cipher run at a time from it. Changes of mode or busy state go through refresh(),
 * which redraws the controls and ends in restyle() for icons and colours. A press reads the source
 * text and both fields, checks them, marks the form as running and starts run(), a coroutine that
 * awaits the cipher and reports through the owner's callbacks. Such a callback may replace the
 * fields or delete the form, so each one is copied out of the fields before it is called.
 */
#include "app/features/floating_ui/widgets/panels/secure_text_form.h"

#include "app/core/kit/async.h"
#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/writing/secure_text_exception.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillon {

namespace {

const QString kShowTooltip = QStringLiteral("Show passphrase");
const QString kHideTooltip = QStringLiteral("Hide passphrase");
const QString kNote = QStringLiteral(
    "A lost passphrase cannot be recovered. The clipboard and the document\u2019s version history may still keep "
    "this text.");
// Shown for every failure that is not a SecureTextException, in place of the exception's own text.
const QString kCryptoFailed = QStringLiteral("The text could not be processed on this computer. Nothing was changed.");
const QString kCancelled = QStringLiteral("Stopped before the text was ready. Nothing was changed.");

// The cipher is a local of this coroutine, so it lives in the coroutine's frame until the awaited
// operation has ended. Returning the operation directly would destroy the cipher while the work
// may still need it.
QCoro::Task<QString> runWithNewCipher(SecureTextMode mode, QString text, QString passphrase) {
    const SecureTextCipher cipher;
    auto operation = mode == SecureTextMode::encrypt ? cipher.encrypt(std::move(text), std::move(passphrase))
                                                     : cipher.decrypt(std::move(text), std::move(passphrase));
    QString output = co_await std::move(operation);
    co_return output;
}

// Input methods must neither learn nor suggest a passphrase, whether it is shown or not; the
// line edit resets these hints on every change of echo mode, so they are set again after it.
void setPassphraseHints(QLineEdit* field, bool hidden) {
    // Starts from the field's present hints, so flags set elsewhere stay. Only ImhHiddenText
    // follows `hidden`; the other three are added in both states.
    Qt::InputMethodHints hints = field->inputMethodHints();
    hints |= Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    hints.setFlag(Qt::ImhHiddenText, hidden);
    field->setInputMethodHints(hints);
}

}  // namespace

// One passphrase field with its show button. The pointers do not own: both widgets belong to the
// Qt parent tree. The struct is held by unique_ptr, so its address stays the same when the pointer
// is moved, which the button's click handler relies on.
struct SecureTextForm::PassphraseRow {
    QLineEdit* field = nullptr;
    QToolButton* toggle = nullptr;
    bool shown = false;
};

SecureTextForm::Cipher SecureTextForm::defaultCipher() { return runWithNewCipher; }

// An empty `cipher` selects the default one. The closing refresh() touches both rows, the note
// icon and the run button, so it has to stay after all of them are built.
SecureTextForm::SecureTextForm(QPlainTextEdit* source, Fields fields, QWidget* parent, Cipher cipher)
    : QWidget(parent), _source(source), _fields(std::move(fields)), _cipher(cipher ? std::move(cipher) : defaultCipher()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);

    _modeRow = new QWidget(this);
    _modeRow->setObjectName(QStringLiteral("secure-mode"));
    auto* modes = new QHBoxLayout(_modeRow);
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSpacing(kGap);
    _encrypt = new QPushButton(QStringLiteral("Encrypt"), _modeRow);
    _encrypt->setObjectName(QStringLiteral("secure-mode-encrypt"));
    _decrypt = new QPushButton(QStringLiteral("Decrypt"), _modeRow);
    _decrypt->setObjectName(QStringLiteral("secure-mode-decrypt"));
    for (QPushButton* button : {_encrypt, _decrypt}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Equal stretch and an ignored content width keep the two halves exactly as wide.
        button->setMinimumWidth(0);
        modes->addWidget(button, 1);
    }
    connect(_encrypt, &QPushButton::clicked, this, [this] { choose(SecureTextMode::encrypt); });
    connect(_decrypt, &QPushButton::clicked, this, [this] { choose(SecureTextMode::decrypt); });
    column->addWidget(_modeRow);

    // Builds a caption and a password field with its show button inside `block`. Caption and field
    // share the block, so hiding the block takes both away, as refresh() does with the
    // confirmation.
    auto makeRow = [this](const QString& key, const QString& caption, const QString& hint, QWidget* block) {
        auto* layout = new QVBoxLayout(block);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kLabelGap);
        layout->addWidget(new OverlaySectionLabel({.text = caption}, block));
        auto row = std::make_unique<PassphraseRow>();
        row->field = new QLineEdit(block);
        row->field->setObjectName(key);
        row->field->setPlaceholderText(hint);
        row->field->setAccessibleName(caption);
        row->field->setEchoMode(QLineEdit::Password);
        row->field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
        setPassphraseHints(row->field, true);
        // The standard context menu is a top-level popup and offers copying.
        row->field->setContextMenuPolicy(Qt::NoContextMenu);
        // From here on eventFilter() can be called for this field, although the row is not yet
        // stored in its member; the null check there covers that time.
        row->field->installEventFilter(this);
        row->toggle = new QToolButton(row->field);
        row->toggle->setObjectName(key + QStringLiteral("-show"));
        row->toggle->setFixedSize(kToggleSize, kToggleSize);
        row->toggle->setIconSize(QSize(kToggleIconSize, kToggleIconSize));
        row->toggle->setCursor(Qt::PointingHandCursor);
        // Without focus on the button, a click on it leaves the keyboard focus and the cursor in
        // the field.
        row->toggle->setFocusPolicy(Qt::NoFocus);
        row->toggle->setAccessibleName(kShowTooltip);
        DelayedTooltip::attach(row->toggle, kShowTooltip);
        // Keeps typed text from running under the button: 28 - 4 = 24 pixels stay free on the
        // right, in addition to the field's own padding.
        row->field->setTextMargins(0, 0, kToggleSize - 4, 0);
        // The unique_ptr is moved out to the member after this, but the row it points to does not
        // move, so the handler's pointer stays valid as long as the form owns the row.
        PassphraseRow* raw = row.get();
        connect(row->toggle, &QToolButton::clicked, this, [this, raw] { toggleShown(*raw); });
        layout->addWidget(row->field);
        return row;
    };
    auto* passphraseBlock = new QWidget(this);
    _passphraseRow = makeRow(QStringLiteral("secure-passphrase"), QStringLiteral("Passphrase"),
                             QStringLiteral("Enter a passphrase"), passphraseBlock);
    _passphrase = _passphraseRow->field;
    column->addWidget(passphraseBlock);
    _confirmBlock = new QWidget(this);
    _confirmRow = makeRow(QStringLiteral("secure-confirm"), QStringLiteral("Confirm passphrase"),
                          QStringLiteral("Enter it again"), _confirmBlock);
    _confirm = _confirmRow->field;
    column->addWidget(_confirmBlock);

    auto* note = new QWidget(this);
    note->setObjectName(QStringLiteral("secure-note"));
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(kGap);
    _noteIcon = new QLabel(note);
    _noteIcon->setFixedSize(kIconSize, kIconSize);
    noteRow->addWidget(_noteIcon, 0, Qt::AlignTop);
    auto* noteText = new OverlayHint({.text = kNote}, note);
    noteRow->addWidget(noteText, 1);
    column->addWidget(note);

    _run = new OverlayPrimaryAction(this);
    column->addWidget(_run, 0, Qt::AlignRight);

    // Without a source the mode stays at encrypt, and press() works on an empty text.
    if (_source) {
        _mode = detectSecureTextMode(_source->toPlainText());
        connect(_source, &QPlainTextEdit::textChanged, this, &SecureTextForm::onSourceEdited);
    }
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    refresh();
}

// The source can outlive the form, so its signal is cut first. The two fields are deleted only by
// the QWidget base, after the rows and other members are gone, so the event filter must come off
// here.
SecureTextForm::~SecureTextForm() {
    if (_source) disconnect(_source, nullptr, this, nullptr);
    _passphrase->removeEventFilter(this);
    _confirm->removeEventFilter(this);
    // No passphrase outlives the view; the line edits drop their undo history on a new text.
    _passphrase->clear();
    _confirm->clear();
    // The call is queued on the application object and carries its own copy of onError, so it
    // needs nothing from the form when it runs. After a finished run `_running` is false and
    // nothing is posted.
    if (_running && _fields.onError) {
        // The late result will be dropped; the owner still has to leave its busy state, but not
        // from inside this destructor, while its widget tree is coming down.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [onError = _fields.onError] { onError(QStringLiteral("cancelled"), kCancelled); }, Qt::QueuedConnection);
    }
}

void SecureTextForm::apply(Fields fields) {
    // Compared before `_fields` is overwritten, since the old text is needed. Applying "abc" twice
    // keeps the user's chosen mode, and so does an empty text. The empty text is stored though, so
    // "abc", then "", then "abc" counts as a new capture and detects the mode again.
    const bool newCapture = !fields.text.isEmpty() && fields.text != _fields.text;
    _fields = std::move(fields);
    if (newCapture) {
        _modeChosen = false;
        _mode = detectSecureTextMode(_fields.text);
    }
    refresh();
}

QPushButton* SecureTextForm::modeButton(SecureTextMode mode) const {
    return mode == SecureTextMode::encrypt ? _encrypt : _decrypt;
}

// Returns null for a field that is not one of the form's two.
QToolButton* SecureTextForm::showToggle(const QLineEdit* field) const {
    if (field == _passphrase) return _passphraseRow->toggle;
    if (field == _confirm) return _confirmRow->toggle;
    return nullptr;
}

bool SecureTextForm::eventFilter(QObject* watched, QEvent* event) {
    for (PassphraseRow* row : {_passphraseRow.get(), _confirmRow.get()}) {
        // A row is still null while the constructor is building it, and events can already arrive
        // then.
        if (!row || watched != row->field) continue;
        if (event->type() == QEvent::Resize) {
            // The toggle sits inside the field's trailing edge, over the text margin kept for it.
            const QRect box = row->field->rect();
            // The field already has its new size when the event arrives. In a field 200 wide and
            // 32 high, right() is 199, so the button goes to x = 199 - 28 - 3 = 168 and y = (32 -
            // 28) / 2 = 2.
            row->toggle->move(box.right() - kToggleSize - 3, (box.height() - kToggleSize) / 2);
        } else if (event->type() == QEvent::MouseButtonPress && !isBusy() && _fields.onFieldTap) {
            auto onFieldTap = _fields.onFieldTap;
            onFieldTap();
        }
    }
    // The event is watched, not consumed: the field still handles the press and the resize itself.
    return QWidget::eventFilter(watched, event);
}

// Runs on every change of the source text, including those made by code, until choose() has fixed
// the mode.
void SecureTextForm::onSourceEdited() {
    if (_modeChosen || !_source) return;
    const SecureTextMode detected = detectSecureTextMode(_source->toPlainText());
    // Typing must leave the fields and the focus alone: only a new mode redraws.
    if (detected == _mode) return;
    _mode = detected;
    refresh();
}

// Picking the mode that is already active also counts as a choice and stops detection until
// apply() brings a new capture.
void SecureTextForm::choose(SecureTextMode mode) {
    if (isBusy()) return;
    _mode = mode;
    _modeChosen = true;
    refresh();
}

void SecureTextForm::toggleShown(PassphraseRow& row) {
    if (isBusy()) return;
    row.shown = !row.shown;
    row.field->setEchoMode(row.shown ? QLineEdit::Normal : QLineEdit::Password);
    setPassphraseHints(row.field, !row.shown);
    const QString& tip = row.shown ? kHideTooltip : kShowTooltip;
    row.toggle->setAccessibleName(tip);
    DelayedTooltip::of(row.toggle)->setText(tip);
    restyle();
}

void SecureTextForm::press() {
    if (isBusy()) return;
    const QString text = _source ? _source->toPlainText() : QString();
    const QString passphrase = _passphrase->text();
    const QString confirmation = _confirm->text();
    // A problem goes to the owner with the code "passphrase" before any state has changed, so the
    // user can correct the fields and press again.
    if (const auto problem = passphraseProblem(confirmation, _mode, passphrase)) {
        if (auto onError = _fields.onError) onError(QStringLiteral("passphrase"), *problem);
        return;
    }
    // Set before refresh() and onBegin: refresh() then disables the controls, a second press
    // returns early, and a form deleted inside onBegin finds the flag set in its destructor.
    _running = true;
    refresh();
    QPointer<SecureTextForm> self(this);
    if (auto onBegin = _fields.onBegin) onBegin();
    // The owner may have dropped the form on begin; its destructor has reported the stop.
    if (!self) return;
    runDetached(run(_mode, text, passphrase));
}

QCoro::Task<> SecureTextForm::run(SecureTextMode mode, QString text, QString passphrase) {
    QPointer<SecureTextForm> self(this);
    const std::uint64_t ticket = ++_generation;
    // A copy: the form, and the cipher it was given, may go while the derivation runs.
    const Cipher cipher = _cipher;
    std::optional<QString> output;
    std::optional<QString> code;
    QString message;
    // Calling the cipher is inside the try as well as awaiting it, so a cipher that throws before
    // it returns a task is reported the same way.
    try {
        auto operation = cipher(mode, std::move(text), std::move(passphrase));
        output = co_await std::move(operation);
    } catch (const SecureTextException& error) {
        code = error.code();
        message = error.message();
    } catch (...) {
        // A platform failure (no memory for the derivation, no random bytes): its text is for
        // developers, and nothing may leave this task.
        code = QStringLiteral("crypto_failed");
        message = kCryptoFailed;
    }
    passphrase.clear();
    // `self` must be tested first, because `_generation` is a member and the form may have gone
    // during the await.
    if (!self || ticket != _generation) co_return;
    // Cleared before the callbacks, so a form deleted inside one of them does not post "cancelled"
    // on top of the real outcome.
    _running = false;
    // Tests whether there is an output, not whether it has characters: an empty string is still a
    // success. After a failure the passphrases stay in the fields for another try.
    if (output) {
        _passphrase->clear();
        _confirm->clear();
        refresh();
        // Uses the mode this run started with. `_mode` may have changed meanwhile, since apply()
        // and edits of the source are not blocked by a run.
        const QString done = mode == SecureTextMode::encrypt
                                 ? QStringLiteral("Encrypted on this computer. Nothing was sent.")
                                 : QStringLiteral("Decrypted on this computer. Nothing was sent.");
        // The owner may replace the form from the callback: nothing is touched afterwards.
        if (auto onResult = _fields.onResult) onResult(*output, done);
    } else {
        refresh();
        if (auto onError = _fields.onError) onError(code, message);
    }
}

// Derives the look of all controls from `_mode` and isBusy() and leaves the texts alone, so it can
// be called again at any time. Code that changes either input has to call it.
void SecureTextForm::refresh() {
    const bool busy = isBusy();
    const bool encrypting = _mode == SecureTextMode::encrypt;
    Theme::setButtonStyle(_encrypt, encrypting ? ButtonStyle::tonal : ButtonStyle::outlined);
    Theme::setButtonStyle(_decrypt, encrypting ? ButtonStyle::outlined : ButtonStyle::tonal);
    for (QWidget* control : {static_cast<QWidget*>(_encrypt), static_cast<QWidget*>(_decrypt),
                             static_cast<QWidget*>(_passphrase), static_cast<QWidget*>(_confirm)}) {
        control->setEnabled(!busy);
    }
    // Hidden, not emptied: the confirmation survives a look at decrypt mode.
    _confirmBlock->setVisible(encrypting);
    _run->apply({.label = encrypting ? QStringLiteral("Encrypt") : QStringLiteral("Decrypt"),
                 .busyLabel = encrypting ? QStringLiteral("Encrypting") : QStringLiteral("Decrypting"),
                 .onPressed = [this] { press(); },
                 .busy = busy,
                 .icon = encrypting ? Icon::lockOutlined : Icon::lockOpenOutlined,
                 .key = QStringLiteral("secure-run")});
    restyle();
}

// Icons are drawn in fixed colours, so they are made again on a theme change, a mode change or a
// toggle. The selected mode button takes the colour that goes with its tonal fill, the other one
// the primary colour.
void SecureTextForm::restyle() {
    const ColorScheme& c = Theme::current().colors();
    const double ratio = devicePixelRatioF();
    const bool encrypting = _mode == SecureTextMode::encrypt;
    _encrypt->setIcon(Icons::icon(Icon::lockOutlined, encrypting ? c.onSecondaryContainer : c.primary, kIconSize));
    _decrypt->setIcon(Icons::icon(Icon::lockOpenOutlined, encrypting ? c.primary : c.onSecondaryContainer, kIconSize));
    for (PassphraseRow* row : {_passphraseRow.get(), _confirmRow.get()}) {
        const Icon glyph = row->shown ? Icon::visibilityOffOutlined : Icon::visibilityOutlined;
        row->toggle->setIcon(Icons::icon(glyph, c.onSurfaceVariant, kToggleIconSize));
        row->toggle->setEnabled(!isBusy());
    }
    _noteIcon->setPixmap(Icons::pixmap(Icon::infoOutlined, c.onSurfaceVariant, kIconSize, ratio));
}

}  // namespace quillon
