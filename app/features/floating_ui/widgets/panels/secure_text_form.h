// The passphrase form that encrypts or decrypts a text on this computer; nothing is sent
// anywhere (the form has no backend client). The writing preview embeds it below its source
// field: the form works on that field's text, guesses the mode from it (until the user picks
// one) and hands the output or the failure back through callbacks. It shows no message itself.
//
// Passphrases live only in the two fields: hidden with password echo (no copy, no drag) unless
// shown, marked sensitive for input methods, never logged, thrown or stored, and emptied after
// a success and when the form goes. A run whose form goes before it ends delivers no result: one
// "cancelled" error is posted instead, so the owner leaves its busy state.
//
// Owned by its parent widget; the source field belongs to the owner and may go first. UI thread
// only; the key derivation runs on a worker and is awaited.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/writing/secure_text_cipher.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace quillon {

class OverlayPrimaryAction;

class SecureTextForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 8;
    static constexpr int kLabelGap = 4;
    static constexpr int kIconSize = 16;
    static constexpr int kToggleSize = 28;
    static constexpr int kToggleIconSize = 18;

    struct Fields {
        // The captured selection's text, empty when none; a new non-empty one starts automatic
        // mode detection again.
        QString text = {};
        bool busy = false;
        std::function<void()> onFieldTap = {};
        std::function<void()> onBegin = {};
        std::function<void(const QString& output, const QString& message)> onResult = {};
        std::function<void(const std::optional<QString>& code, const QString& message)> onError = {};
    };

    // Runs one encryption or decryption with a cipher of its own. Tests give one that fails or
    // waits; the default makes a new SecureTextCipher for every run.
    using Cipher = std::function<QCoro::Task<QString>(SecureTextMode mode, QString text, QString passphrase)>;
    static Cipher defaultCipher();

    SecureTextForm(QPlainTextEdit* source, Fields fields, QWidget* parent = nullptr, Cipher cipher = {});
    ~SecureTextForm() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    SecureTextMode mode() const { return _mode; }
    bool modeChosen() const { return _modeChosen; }
    bool isRunning() const { return _running; }
    // `busy` or a run in progress: nothing in the form reacts.
    bool isBusy() const { return _fields.busy || _running; }

    QWidget* modeRow() const { return _modeRow; }
    QPushButton* modeButton(SecureTextMode mode) const;
    QLineEdit* passphraseField() const { return _passphrase; }
    QLineEdit* confirmField() const { return _confirm; }
    QToolButton* showToggle(const QLineEdit* field) const;
    OverlayPrimaryAction* runButton() const { return _run; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PassphraseRow;

    void onSourceEdited();
    void choose(SecureTextMode mode);
    void toggleShown(PassphraseRow& row);
    void press();
    QCoro::Task<> run(SecureTextMode mode, QString text, QString passphrase);
    void refresh();
    void restyle();

    QPointer<QPlainTextEdit> _source;
    Fields _fields;
    Cipher _cipher;
    SecureTextMode _mode = SecureTextMode::encrypt;
    bool _modeChosen = false;
    bool _running = false;
    // The run in progress; a result is taken only by the run it belongs to.
    std::uint64_t _generation = 0;

    QWidget* _modeRow = nullptr;
    QPushButton* _encrypt = nullptr;
    QPushButton* _decrypt = nullptr;
    QLineEdit* _passphrase = nullptr;
    QLineEdit* _confirm = nullptr;
    QWidget* _confirmBlock = nullptr;
    std::unique_ptr<PassphraseRow> _passphraseRow;
    std::unique_ptr<PassphraseRow> _confirmRow;
    QLabel* _noteIcon = nullptr;
    OverlayPrimaryAction* _run = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
