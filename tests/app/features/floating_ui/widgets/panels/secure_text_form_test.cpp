/*
 * Drives the passphrase form with simulated clicks and key presses inside a small host widget and
 * checks its mode, its fields and what it reports. The host records every begin, result and error
 * in one ordered list, so most tests compare whole sequences of callbacks rather than single
 * flags. A table of cases covers the choice of mode, the validation and the outcome of a run with
 * a cheap cipher. Later tests swap in a cipher that waits at a gate, so that a run can be held
 * halfway while the form is pressed again or deleted. The last test uses the default cipher to
 * show that the event loop keeps turning.
 */
#include "app/features/floating_ui/widgets/panels/secure_text_form.h"

#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/writing/secure_text_cipher.h"
#include "tests/support/qt_test_support.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quillon {
namespace {

using namespace std::chrono_literals;

// The real cipher at a small cost, so a table of runs stays quick; decryption reads the cost
// from the envelope.
const SecureTextCipher::Parameters kFast{64, 1, 1};
const QString kPlain = QStringLiteral("Meet at noon.");
const QString kPassphrase = QStringLiteral("correct horse");
// Stands in the table for an encrypted block of kPlain under kPassphrase.
const QString kCipherToken = QStringLiteral("<cipher>");
// Stands in the table for a fresh encryption of the source under the typed passphrase.
const QString kEncryptedToken = QStringLiteral("<encrypted>");
// These messages are compared with equality, so a change of wording in the form must be made here
// too.
const QString kEncrypted = QStringLiteral("Encrypted on this computer. Nothing was sent.");
const QString kDecrypted = QStringLiteral("Decrypted on this computer. Nothing was sent.");
const QString kCryptoFailed = QStringLiteral("The text could not be processed on this computer. Nothing was changed.");
const QString kCancelled = QStringLiteral("Stopped before the text was ready. Nothing was changed.");

// Matches the signature of SecureTextForm::Cipher and is the default for TestOwner. The strings
// come in by value because the coroutine can be suspended after its caller has returned, and its
// frame must then own them.
QCoro::Task<QString> fastCipher(SecureTextMode mode, QString text, QString passphrase) {
    // Kept as a local, so it lives in the coroutine frame for as long as the awaited operation
    // runs.
    const SecureTextCipher cipher(kFast);
    // Only one branch of the conditional is evaluated, so the strings are moved from just once.
    auto operation = mode == SecureTextMode::encrypt ? cipher.encrypt(std::move(text), std::move(passphrase))
                                                     : cipher.decrypt(std::move(text), std::move(passphrase));
    QString output = co_await std::move(operation);
    co_return output;
}

// Encrypts once, on the first call, and hands the same block to every later case. The table below
// is built during static initialisation, so it carries a token and leaves the encryption to the
// moment a test runs.
const QString& cipherText() {
    static const QString text = test::waitFor(SecureTextCipher(kFast).encrypt(kPlain, kPassphrase));
    return text;
}

// Swaps the token wherever it stands in the text, so "  \n<cipher>" becomes two spaces, a line
// break and the real block. A text without the token comes back unchanged.
QString resolve(QString text) { return text.replace(kCipherToken, cipherText()); }

// One recorded callback. The constructor is implicit and its last two arguments default to empty
// strings, so the table can write {"begin"} for a callback without arguments, and the defaulted
// equality then compares all three strings.
struct Call {
    Call(QString kind, QString first = {}, QString second = {})
        : kind(std::move(kind)), first(std::move(first)), second(std::move(second)) {}
    QString kind;    // "begin", "result" or "error"
    QString first;   // the output or the code
    QString second;  // the message
    bool operator==(const Call&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print both lists when a
// comparison of calls fails.
std::ostream& operator<<(std::ostream& out, const Call& call) {
    return out << call.kind.toStdString() << "(" << call.first.toStdString() << ", " << call.second.toStdString()
               << ")";
}

// What embeds the form in the product: a source field and callbacks, here recorded.
class TestOwner {
public:
    // Builds the whole widget tree and shows it before returning, so a test can click at once. The
    // callbacks handed to the form capture this object, so the owner must stay where it was built
    // while the form lives. The source and the form belong to root through Qt's parent ownership;
    // the raw pointers only refer to them.
    explicit TestOwner(const QString& sourceText, const QString& captured = {},
                       SecureTextForm::Cipher cipher = fastCipher) {
        // show() then lays out the widgets and marks them visible without putting a window on the
        // screen.
        root.setAttribute(Qt::WA_DontShowOnScreen);
        root.resize(360, 520);
        auto* layout = new QVBoxLayout(&root);
        source = new QPlainTextEdit(sourceText, &root);
        layout->addWidget(source);
        form = new SecureTextForm(source, fields(captured), &root, std::move(cipher));
        layout->addWidget(form);
        root.show();
        // Lets the layout settle, since QTest clicks at the middle of a widget and needs its final
        // geometry.
        QApplication::processEvents();
    }

    // Makes a complete new set of fields on each call. Tests pass it to apply() again to change
    // the capture or the busy flag while the callbacks keep recording into the same owner.
    SecureTextForm::Fields fields(const QString& captured, bool busy = false) {
        return {.text = captured,
                .busy = busy,
                .onFieldTap = [this] { ++fieldTaps; },
                .onBegin = [this] { calls.emplace_back("begin"); },
                .onResult = [this](const QString& output, const QString& message) {
                    calls.push_back({"result", output, message});
                },
                .onError = [this](const std::optional<QString>& code, const QString& message) {
                    calls.push_back({"error", code.value_or("<none>"), message});
                }};
    }

    // Goes through a real mouse event and not a setter, so a disabled button ignores it just as it
    // would ignore the user.
    void choose(SecureTextMode mode) { QTest::mouseClick(form->modeButton(mode), Qt::LeftButton); }
    void type(QLineEdit* field, const QString& text) { QTest::keyClicks(field, text); }
    void press() { QTest::mouseClick(form->runButton(), Qt::LeftButton); }
    // Presses the button and waits until no run is in progress. A press refused by validation
    // never starts a run, so the wait then ends at once. On a timeout ASSERT_TRUE leaves only this
    // helper, and the calling test carries on with the failure recorded.
    void pressAndSettle() {
        press();
        ASSERT_TRUE(test::waitUntil([this] { return !form->isRunning(); }));
        QApplication::processEvents();
    }
    // Asks about visibility relative to the form, so the answer doesn't depend on whether the
    // window around it is shown.
    bool confirmShown() const { return form->confirmField()->isVisibleTo(form); }

    QWidget root;
    QPlainTextEdit* source = nullptr;
    SecureTextForm* form = nullptr;
    std::vector<Call> calls;
    int fieldTaps = 0;
};

// One row of the table. The test applies the inputs in the order of the members: source and
// capture, choice, source edit, new capture, the two typed fields and then the press. The
// remaining members are what must hold afterwards.
struct FormCase {
    // Becomes part of the test's name, so it has to be unique within the table and made of letters
    // and digits.
    const char* name;
    QString source;
    QString captured;
    // Absent when nobody clicks a mode button, which leaves the form to pick the mode from the
    // text.
    std::optional<SecureTextMode> choice;
    // Put into the source after the choice (empty: left alone).
    QString sourceEdit;
    // Absent means apply() isn't called again. A present but empty string means it is called with
    // an empty capture, which is a case of its own.
    std::optional<QString> newCapture;
    QString passphrase;
    QString confirmation;
    bool press;
    SecureTextMode shownMode;
    bool confirmShown;
    std::vector<Call> calls;
    QString passphraseAfter;
    QString confirmationAfter;
};

void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }

constexpr auto kEncrypt = SecureTextMode::encrypt;
constexpr auto kDecrypt = SecureTextMode::decrypt;

// A validation error appears without a preceding "begin": "pw" against "pw " gives the single
// error "The passphrases do not match." and both fields keep their text. An error from the cipher
// follows "begin" and also leaves the passphrase typed. Only a result empties both fields. The
// rows use constants defined higher up in this file, which are therefore initialised before the
// table.
const std::vector<FormCase> kFormCases = {
    {"PlainCaptureEncryptsAndEmptiesBothFields", kPlain, kPlain, {}, {}, {}, kPassphrase, kPassphrase, true,
     kEncrypt, true, {{"begin"}, {"result", kEncryptedToken, kEncrypted}}, "", ""},
    {"EncryptedCaptureDecryptsWithoutAConfirmation", kCipherToken, kCipherToken, {}, {}, {}, kPassphrase, "", true,
     kDecrypt, false, {{"begin"}, {"result", kPlain, kDecrypted}}, "", ""},
    {"SpaceBeforeEncryptedTextStillReadsAsEncrypted", "  \n" + kCipherToken, {}, {}, {}, {}, kPassphrase, "", false,
     kDecrypt, false, {}, kPassphrase, ""},
    {"WrongPassphraseIsRejectedAndStaysTyped", kCipherToken, kCipherToken, {}, {}, {}, "wrong horse", "", true,
     kDecrypt, false,
     {{"begin"}, {"error", "rejected", "The passphrase is incorrect, or the encrypted text was changed."}},
     "wrong horse", ""},
    {"EmptyPassphraseStopsBeforeBegin", kPlain, kPlain, {}, {}, {}, "", "", true, kEncrypt, true,
     {{"error", "passphrase", "Enter a passphrase."}}, "", ""},
    {"ConfirmationDifferingByATrailingSpaceDoesNotMatch", kPlain, kPlain, {}, {}, {}, "pw", "pw ", true, kEncrypt,
     true, {{"error", "passphrase", "The passphrases do not match."}}, "pw", "pw "},
    {"EmptySourceFailsInTheCipherAndKeepsThePassphrases", "", "", {}, {}, {}, "pw", "pw", true, kEncrypt, true,
     {{"begin"}, {"error", "empty_text", "Select or type the text to encrypt."}}, "pw", "pw"},
    {"WhiteSpaceAloneIsTextToEncrypt", " \n ", "", {}, {}, {}, "pw", "pw", true, kEncrypt, true,
     {{"begin"}, {"result", kEncryptedToken, kEncrypted}}, "", ""},
    {"TypedCiphertextSwitchesToDecryptWhileNothingIsChosen", kPlain, kPlain, {}, kCipherToken, {}, "", "", false,
     kDecrypt, false, {}, "", ""},
    {"ChosenEncryptSurvivesTypedCiphertext", kPlain, kPlain, kEncrypt, kCipherToken, {}, "pw", "pw", true, kEncrypt,
     true, {{"begin"}, {"result", kEncryptedToken, kEncrypted}}, "", ""},
    {"NewCaptureForgetsTheChoice", kCipherToken, "", kEncrypt, {}, kCipherToken, kPassphrase, "", true, kDecrypt,
     false, {{"begin"}, {"result", kPlain, kDecrypted}}, "", ""},
    {"EmptyCaptureKeepsTheChoice", kPlain, kPlain, kDecrypt, {}, QString(), "pw", "", true, kDecrypt, false,
     {{"begin"},
      {"error", "not_encrypted",
       "This is not Quillon AI encrypted text. Switch to Encrypt, or select an encrypted block."}},
     "pw", ""},
    {"TheSameCaptureAgainKeepsTheChoice", kCipherToken, kCipherToken, kEncrypt, {}, kCipherToken, "", "", false,
     kEncrypt, true, {}, "", ""},
    {"DecryptIgnoresTheConfirmation", kCipherToken, kCipherToken, {}, {}, {}, kPassphrase, "something else", true,
     kDecrypt, false, {{"begin"}, {"result", kPlain, kDecrypted}}, "", ""},
};

class SecureTextFormTableTest : public ::testing::TestWithParam<FormCase> {};

// Plays one row from start to end and then checks the mode, the button label, the callbacks and
// the fields.
TEST_P(SecureTextFormTableTest, ShowsTheModeAndReportsTheRun) {
    const FormCase& c = GetParam();
    TestOwner owner(resolve(c.source), resolve(c.captured));
    if (c.choice) owner.choose(*c.choice);
    if (!c.sourceEdit.isEmpty()) owner.source->setPlainText(resolve(c.sourceEdit));
    if (c.newCapture) owner.form->apply(owner.fields(resolve(*c.newCapture)));
    // Read just before the run, because a row may have edited the source; this is the text that
    // decrypting the result must give back.
    const QString sourceAtPress = owner.source->toPlainText();
    owner.type(owner.form->passphraseField(), c.passphrase);
    owner.type(owner.form->confirmField(), c.confirmation);
    if (c.press) owner.pressAndSettle();

    EXPECT_EQ(owner.form->mode(), c.shownMode);
    EXPECT_EQ(owner.form->runButton()->fields().label, c.shownMode == kEncrypt ? "Encrypt" : "Decrypt");
    EXPECT_EQ(owner.confirmShown(), c.confirmShown);
    // Stops here when the counts differ, since the loop below indexes both lists.
    ASSERT_EQ(owner.calls.size(), c.calls.size()) << ::testing::PrintToString(owner.calls);
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
        const Call& expected = c.calls[i];
        const Call& actual = owner.calls[i];
        // Fresh ciphertext has no fixed text to compare with, so it is checked by its format and
        // by decrypting it.
        if (expected.first == kEncryptedToken) {
            EXPECT_EQ(actual.kind, "result");
            EXPECT_TRUE(isBrindlexCiphertext(actual.first)) << actual.first.toStdString();
            // Uses the passphrase of the row and not that of the field, which the form has already
            // emptied.
            EXPECT_EQ(test::waitFor(SecureTextCipher().decrypt(actual.first, c.passphrase)), sourceAtPress);
            EXPECT_EQ(actual.second, expected.second);
        } else {
            EXPECT_EQ(actual, expected);
        }
    }
    EXPECT_EQ(owner.form->passphraseField()->text(), c.passphraseAfter);
    EXPECT_EQ(owner.form->confirmField()->text(), c.confirmationAfter);
    // Holds after success, after a validation error and after a cipher error alike: the form is
    // idle and ready for another try.
    EXPECT_FALSE(owner.form->isRunning());
    EXPECT_TRUE(owner.form->runButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Runs, SecureTextFormTableTest, ::testing::ValuesIn(kFormCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Samples the fields inside the callback itself, so emptying them only after the report would
// fail. If the callback never came, the list would have no entries and the comparison would fail
// as well.
TEST(SecureTextFormTest, BothFieldsAreEmptyWhenTheResultArrives) {
    TestOwner owner(kPlain);
    QStringList atResult;
    auto fields = owner.fields({});
    fields.onResult = [&](const QString&, const QString&) {
        atResult << owner.form->passphraseField()->text() << owner.form->confirmField()->text();
    };
    owner.form->apply(std::move(fields));
    owner.type(owner.form->passphraseField(), "pw");
    owner.type(owner.form->confirmField(), "pw");
    owner.pressAndSettle();
    EXPECT_EQ(atResult, QStringList({"", ""}));
}

// Switching to decrypt only hides the confirmation; its text has to be there again on the way
// back.
TEST(SecureTextFormTest, ConfirmationSurvivesALookAtDecryptMode) {
    TestOwner owner(kPlain);
    owner.type(owner.form->confirmField(), "second");
    owner.choose(kDecrypt);
    EXPECT_FALSE(owner.confirmShown());
    EXPECT_TRUE(owner.form->modeChosen());
    owner.choose(kEncrypt);
    EXPECT_TRUE(owner.confirmShown());
    EXPECT_EQ(owner.form->confirmField()->text(), "second");
}

// Each toggle changes the echo mode, the tooltip and the input method hints together, and the
// second click must bring all three back. The loop proves that both fields have a toggle of their
// own.
TEST(SecureTextFormTest, ShowTogglesRevealAndHideEachFieldWithItsTooltip) {
    TestOwner owner(kPlain);
    for (QLineEdit* field : {owner.form->passphraseField(), owner.form->confirmField()}) {
        SCOPED_TRACE(field->objectName().toStdString());
        QToolButton* toggle = owner.form->showToggle(field);
        ASSERT_NE(toggle, nullptr);
        ASSERT_NE(DelayedTooltip::of(toggle), nullptr);
        EXPECT_EQ(DelayedTooltip::of(toggle)->text(), "Show passphrase");
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(field->inputMethodHints().testFlag(Qt::ImhHiddenText));

        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(DelayedTooltip::of(toggle)->text(), "Hide passphrase");
        EXPECT_FALSE(field->inputMethodHints().testFlag(Qt::ImhHiddenText));
        EXPECT_TRUE(field->inputMethodHints().testFlag(Qt::ImhSensitiveData)) << "shown, still not to be learnt";
        EXPECT_TRUE(field->inputMethodHints().testFlag(Qt::ImhNoPredictiveText));

        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_EQ(DelayedTooltip::of(toggle)->text(), "Show passphrase");
        EXPECT_TRUE(field->inputMethodHints().testFlag(Qt::ImhHiddenText));
    }
}

TEST(SecureTextFormTest, HiddenPassphrasesCannotBeCopiedNamedOrMenued) {
    TestOwner owner(kPlain);
    QLineEdit* field = owner.form->passphraseField();
    owner.type(field, kPassphrase);
    EXPECT_EQ(field->objectName(), "secure-passphrase");
    EXPECT_EQ(owner.form->confirmField()->objectName(), "secure-confirm");
    EXPECT_EQ(owner.form->modeRow()->objectName(), "secure-mode");
    EXPECT_EQ(owner.form->runButton()->objectName(), "secure-run");
    for (Qt::InputMethodHint hint : {Qt::ImhHiddenText, Qt::ImhSensitiveData, Qt::ImhNoPredictiveText}) {
        EXPECT_TRUE(field->inputMethodHints().testFlag(hint)) << hint;
    }
    EXPECT_EQ(field->contextMenuPolicy(), Qt::NoContextMenu) << "the standard menu is a popup that offers Copy";

    // A known text on the clipboard makes a copy visible. Without the selection, copy() would do
    // nothing even in an ordinary field, and the check would prove little.
    QApplication::clipboard()->setText("before");
    field->selectAll();
    field->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    // findChildren walks all descendants, so labels and toggles inside the form are searched for
    // the passphrase as well as the field itself.
    for (QWidget* widget : owner.form->findChildren<QWidget*>()) {
        EXPECT_FALSE(widget->accessibleName().contains(kPassphrase)) << widget->objectName().toStdString();
        // Not every widget has to offer an accessible interface, so a null one is skipped.
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget)) {
            EXPECT_FALSE(a->text(QAccessible::Name).contains(kPassphrase)) << widget->objectName().toStdString();
            EXPECT_FALSE(a->text(QAccessible::Value).contains(kPassphrase)) << widget->objectName().toStdString();
        }
    }
}

TEST(SecureTextFormTest, FieldsAreEmptiedWhenTheFormGoes) {
    TestOwner owner(kPlain);
    owner.type(owner.form->passphraseField(), "pw");
    owner.type(owner.form->confirmField(), "pw");
    // Starts from "unset" so that a signal that never fires can't pass for an emptied field. The
    // handlers are connected after the typing and therefore record only what happens during
    // destruction.
    QStringList last = {"unset", "unset"};
    QObject::connect(owner.form->passphraseField(), &QLineEdit::textChanged, [&](const QString& t) { last[0] = t; });
    QObject::connect(owner.form->confirmField(), &QLineEdit::textChanged, [&](const QString& t) { last[1] = t; });
    delete owner.form;
    EXPECT_EQ(last, QStringList({"", ""}));
    // Gives a posted callback time to arrive before the list is checked for being empty.
    test::processEventsFor(10ms);
    EXPECT_TRUE(owner.calls.empty()) << "no run, nothing to report";
}

TEST(SecureTextFormTest, TappingAFieldLetsTheWindowTakeTheKeyboard) {
    TestOwner owner(kPlain);
    QTest::mouseClick(owner.form->passphraseField(), Qt::LeftButton);
    QTest::mouseClick(owner.form->confirmField(), Qt::LeftButton);
    EXPECT_EQ(owner.fieldTaps, 2);
    // Busy from here on, so the third click must leave the count at two.
    owner.form->apply(owner.fields({}, true));
    QTest::mouseClick(owner.form->passphraseField(), Qt::LeftButton);
    EXPECT_EQ(owner.fieldTaps, 2);
}

TEST(SecureTextFormTest, NothingReactsWhileTheOwnerIsBusy) {
    TestOwner owner(kPlain);
    // Filled with matching passphrases first, so that a press would start a run if the busy flag
    // didn't hold it back.
    owner.type(owner.form->passphraseField(), "pw");
    owner.type(owner.form->confirmField(), "pw");
    owner.form->apply(owner.fields({}, true));

    EXPECT_TRUE(owner.form->isBusy());
    EXPECT_TRUE(owner.form->runButton()->fields().busy);
    EXPECT_EQ(owner.form->runButton()->fields().busyLabel, "Encrypting");
    owner.choose(kDecrypt);
    EXPECT_EQ(owner.form->mode(), kEncrypt);
    EXPECT_FALSE(owner.form->modeChosen());
    QToolButton* toggle = owner.form->showToggle(owner.form->passphraseField());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(owner.form->passphraseField()->echoMode(), QLineEdit::Password);
    owner.type(owner.form->passphraseField(), "more");
    EXPECT_EQ(owner.form->passphraseField()->text(), "pw");
    owner.press();
    // A run that began late would show up within this time.
    test::processEventsFor(10ms);
    EXPECT_TRUE(owner.calls.empty());
    for (QWidget* w : {static_cast<QWidget*>(owner.form->modeButton(kEncrypt)),
                       static_cast<QWidget*>(owner.form->modeButton(kDecrypt)),
                       static_cast<QWidget*>(owner.form->passphraseField()),
                       static_cast<QWidget*>(owner.form->confirmField()), static_cast<QWidget*>(toggle),
                       static_cast<QWidget*>(owner.form->runButton())}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }

    // Clearing the flag is enough to go on: the passphrases typed before are still there, and the
    // same press now gives "begin" and a result.
    owner.form->apply(owner.fields({}, false));
    owner.pressAndSettle();
    ASSERT_EQ(owner.calls.size(), 2u);
    EXPECT_EQ(owner.calls[1].kind, "result");
}

// A cipher that waits for the test to open its gate, then does what it was told; it resumes
// from the event loop, as a finished derivation does.
struct GatedCipher {
    // The state shared between the test and the suspended coroutine. It has room for one waiter,
    // so a cipher object serves one held run at a time.
    struct Gate {
        bool opened = false;
        std::coroutine_handle<> waiter;
    };
    // Holds a plain pointer: an awaiter temporary owning a shared_ptr may be released twice.
    struct GateAwaiter {
        Gate* gate;
        // A gate opened before the run reaches it doesn't suspend the run at all.
        bool await_ready() const noexcept { return gate->opened; }
        void await_suspend(std::coroutine_handle<> h) noexcept { gate->waiter = h; }
        void await_resume() const noexcept {}
    };

    // Shared with every cipher made from this object, so that a coroutine that outlives the form
    // still finds its gate and the test can still read the counters.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::shared_ptr<int> started = std::make_shared<int>(0);
    std::shared_ptr<int> finished = std::make_shared<int>(0);

    // The returned lambda is no coroutine itself; it passes its captures by value to wait(). A
    // coroutine lambda would read its captures from the lambda object, which may be gone by the
    // time it resumes. The mode and both strings are ignored.
    SecureTextForm::Cipher cipher(std::function<QString()> outcome) const {
        return [gate = gate, started = started, finished = finished, outcome](SecureTextMode, QString, QString) {
            return wait(gate, started, finished, outcome);
        };
    }
    void open() const {
        gate->opened = true;
        // The exchange empties the slot, so opening the gate twice can't resume the same coroutine
        // twice.
        if (auto waiter = std::exchange(gate->waiter, nullptr)) QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }

private:
    static QCoro::Task<QString> wait(std::shared_ptr<Gate> gate, std::shared_ptr<int> started,
                                     std::shared_ptr<int> finished, std::function<QString()> outcome) {
        ++*started;
        // The awaiter holds only a plain pointer; the gate parameter in this coroutine's frame
        // keeps the object alive.
        co_await GateAwaiter{gate.get()};
        // Counted before the outcome runs, so a run that ends in an exception counts as finished
        // too.
        ++*finished;
        QString output = outcome();
        co_return output;
    }
};

// The second press and the click on Decrypt both fall into the held run. Neither may leave a
// trace: the cipher started once, the mode is unchanged and there is a single "begin".
TEST(SecureTextFormTest, ARunInProgressBlocksASecondOneAndTheModeButtons) {
    GatedCipher gated;
    TestOwner owner(kPlain, {}, gated.cipher([] { return QStringLiteral("out"); }));
    owner.type(owner.form->passphraseField(), "pw");
    owner.type(owner.form->confirmField(), "pw");
    owner.press();
    EXPECT_TRUE(owner.form->isRunning());
    EXPECT_EQ(owner.form->runButton()->fields().busyLabel, "Encrypting");
    owner.press();
    owner.choose(kDecrypt);
    EXPECT_EQ(*gated.started, 1);
    EXPECT_EQ(owner.form->mode(), kEncrypt);
    gated.open();
    ASSERT_TRUE(test::waitUntil([&] { return !owner.form->isRunning(); }));
    EXPECT_EQ(owner.calls, (std::vector<Call>{{"begin"}, {"result", "out", kEncrypted}}));
}

// The text of the exception must not reach the owner: the error carries the fixed code and
// message. Both passphrases stay typed, so the user can simply try again.
TEST(SecureTextFormTest, APlatformFailureEndsTheRunWithCryptoFailed) {
    GatedCipher gated;
    TestOwner owner(kPlain, {}, gated.cipher([]() -> QString {
        throw std::runtime_error("no memory for the derivation");
    }));
    owner.type(owner.form->passphraseField(), "pw");
    owner.type(owner.form->confirmField(), "pw");
    owner.press();
    gated.open();
    ASSERT_TRUE(test::waitUntil([&] { return !owner.form->isRunning(); }));
    QApplication::processEvents();
    EXPECT_EQ(owner.calls, (std::vector<Call>{{"begin"}, {"error", "crypto_failed", kCryptoFailed}}));
    EXPECT_EQ(owner.form->passphraseField()->text(), "pw");
    EXPECT_EQ(owner.form->confirmField()->text(), "pw");
    EXPECT_TRUE(owner.form->runButton()->isEnabled());
}

// Deletes the form while the cipher is held at the gate. The owner must first get one posted
// cancellation, and nothing more when the cipher finishes afterwards.
TEST(SecureTextFormTest, AFormThatGoesMidRunDeliversOneCancelInsteadOfItsResult) {
    GatedCipher gated;
    TestOwner owner(kPlain, {}, gated.cipher([] { return QStringLiteral("late ciphertext"); }));
    owner.type(owner.form->passphraseField(), "pw");
    owner.type(owner.form->confirmField(), "pw");
    owner.press();
    ASSERT_EQ(owner.calls.size(), 1u);

    delete owner.form;
    owner.form = nullptr;
    EXPECT_EQ(owner.calls.size(), 1u) << "posted, not called from the destructor";
    QApplication::processEvents();
    EXPECT_EQ(owner.calls, (std::vector<Call>{{"begin"}, {"error", "cancelled", kCancelled}}));

    gated.open();
    // The coroutine still runs to its end without the form, which makes its late output a real
    // candidate for a wrong report.
    ASSERT_TRUE(test::waitUntil([&] { return *gated.finished == 1; }));
    test::processEventsFor(10ms);
    EXPECT_EQ(owner.calls, (std::vector<Call>{{"begin"}, {"error", "cancelled", kCancelled}}));
}

TEST(SecureTextFormTest, TheWindowKeepsAnsweringDuringAKeyDerivation) {
    // The product's own cipher at its full cost.
    TestOwner owner(kPlain, {}, SecureTextForm::defaultCipher());
    owner.type(owner.form->passphraseField(), kPassphrase);
    owner.type(owner.form->confirmField(), kPassphrase);
    int ticksWhileRunning = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Ticks outside the run don't count. A derivation that blocked this thread would let no
        // timer fire between start and end and leave the count at zero.
        if (owner.form->isRunning()) ++ticksWhileRunning;
    });
    ticker.start(1ms);
    owner.pressAndSettle();
    ticker.stop();
    EXPECT_GT(ticksWhileRunning, 0);
    ASSERT_EQ(owner.calls.size(), 2u);
    EXPECT_EQ(owner.calls[1].kind, "result");
    EXPECT_EQ(test::waitFor(SecureTextCipher().decrypt(owner.calls[1].first, kPassphrase)), kPlain);
}

}  // namespace
}  // namespace quillon
