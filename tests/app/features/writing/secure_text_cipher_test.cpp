/*
 * Checks a passphrase-based text envelope from both sides: Argon2id derives the key, AES-256-GCM
 * seals the text, and the result is a prefix followed by base64url-encoded JSON. Small helpers
 * take an envelope apart and put it together again, and reference functions built directly on
 * libargon2 and OpenSSL read what the cipher writes and write what it must read. The tamper table
 * derives most of its inputs from one valid text encrypted once for the suite, and compares the
 * error code that decryption ends with. Operations run through test::waitFor, which hands back the
 * result or lets the exception through.
 */
#include "app/features/writing/secure_text_cipher.h"

#include "app/core/kit/json.h"
#include "app/features/writing/secure_text_exception.h"
#include "tests/support/qt_test_support.h"

#include <gtest/gtest.h>

#include <ostream>

#include <argon2.h>
#include <openssl/evp.h>

#include <QRegularExpression>

#include <functional>

namespace quillon {
namespace {

// Cheap Argon2id settings the format allows, so each derivation takes microseconds.
const SecureTextCipher::Parameters kFast{64, 1, 1};
// Default of both helpers below, so a test that names no passphrase encrypts and decrypts with the
// same one.
const QString kPassphrase = QStringLiteral("correct horse");

QString encryptFast(const QString& plaintext, const QString& passphrase = kPassphrase) {
    return test::waitFor(SecureTextCipher(kFast).encrypt(plaintext, passphrase));
}

// Uses the default parameters even for text made with the cheap ones. That works because the cost
// is read from the envelope, not from the cipher that opens it.
QString decrypt(const QString& text, const QString& passphrase = kPassphrase) {
    return test::waitFor(SecureTextCipher().decrypt(text, passphrase));
}

// The code a failing operation throws, or "" when it succeeds.
QString codeOf(const std::function<void()>& operation) {
    // Only SecureTextException is turned into a code; another exception type escapes and fails the
    // test instead of passing for a known error.
    try {
        operation();
    } catch (const SecureTextException& e) {
        return e.code();
    }
    return QString();
}

Json envelopeOf(const QString& text) {
    // sizeof counts the terminating zero of the prefix array, hence the minus one. The text must
    // be intact and start with the prefix, as no white space is skipped here.
    const QByteArray payload = text.mid(int(sizeof(kSecureTextPrefix) - 1)).toLatin1();
    return parseJson(QByteArray::fromBase64(payload, QByteArray::Base64UrlEncoding));
}

// Inverse of envelopeOf. It only encodes again: the data and its tag stay as they were, so a
// changed member reaches decryption next to the old ciphertext.
QString textOf(const Json& envelope) {
    return QLatin1String(kSecureTextPrefix) +
           QString::fromLatin1(QByteArray::fromStdString(envelope.dump()).toBase64(QByteArray::Base64UrlEncoding));
}

// The binary members inside the JSON use the standard base64 alphabet, unlike the outer layer,
// which uses the URL alphabet.
QByteArray field(const Json& envelope, const char* key) {
    return QByteArray::fromBase64(QByteArray::fromStdString(envelope[key].get<std::string>()));
}

std::string base64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }

// An independent implementation of the format, straight on libargon2 and OpenSSL.
QByteArray referenceKey(const QByteArray& passphrase, const QByteArray& salt, int m, int t, int p) {
    // 32 bytes is the key size of AES-256, and the buffer's size also tells libargon2 how much to
    // derive.
    QByteArray key(32, '\0');
    // libargon2 takes the passes before the memory, the reverse of this function's own parameter
    // order. Memory is counted in KiB.
    EXPECT_EQ(argon2id_hash_raw(t, m, p, passphrase.constData(), passphrase.size(), salt.constData(), salt.size(),
                                key.data(), key.size()),
              ARGON2_OK);
    return key;
}

// When encrypting, the tag is appended to the result and the tag argument is unused; when
// decrypting, input is the bare ciphertext and the tag comes separately. The tag is taken by value
// because OpenSSL wants a writable pointer.
QByteArray referenceGcm(bool encrypt, const QByteArray& key, const QByteArray& nonce, const QByteArray& input,
                        QByteArray tag = {}) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* n = reinterpret_cast<const unsigned char*>(nonce.constData());
    // GCM output is as long as its input, so the 16 extra bytes are room for the tag: the 14 bytes
    // of "from elsewhere" become 30.
    QByteArray out(input.size() + 16, '\0');
    int len = 0;
    int fin = 0;
    bool ok = false;
    if (encrypt) {
        // No nonce length is set, so OpenSSL's GCM default of 12 bytes applies and the nonce
        // passed in must have that size.
        EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, k, n);
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(input.constData()), int(input.size()));
        ok = EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &fin) == 1;
        // The tag exists only once the final call has run, so it is fetched after it and written
        // right behind the ciphertext.
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, reinterpret_cast<unsigned char*>(out.data()) + len + fin);
        out.resize(len + fin + 16);
    } else {
        EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, k, n);
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(input.constData()), int(input.size()));
        // The expected tag has to be set before the final call, because that is where OpenSSL
        // compares it and reports a mismatch.
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
        ok = EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &fin) == 1;
        out.resize(len + fin);
    }
    EVP_CIPHER_CTX_free(ctx);
    EXPECT_TRUE(ok);
    return out;
}

// Fixed salt and nonce bytes make the envelope the same on each run. The defaults equal the cheap
// settings used elsewhere, and data is the ciphertext with its tag at the end.
Json referenceEnvelope(const QByteArray& plaintext, const QByteArray& passphrase, int m = 64, int t = 1, int p = 1) {
    const QByteArray salt(16, '\x11');
    const QByteArray nonce(12, '\x22');
    const QByteArray data = referenceGcm(true, referenceKey(passphrase, salt, m, t, p), nonce, plaintext);
    return {{"v", 1}, {"kdf", "argon2id"}, {"m", m}, {"t", t}, {"p", p},
            {"salt", base64(salt)}, {"nonce", base64(nonce)}, {"data", base64(data)}};
}

// Pins the cost written when none is given: 19456 KiB is 19 MiB, with two passes and one lane. The
// sample mixes accents, Chinese, an emoji, a tab and a trailing space, so lost or trimmed
// characters would show.
TEST(SecureTextCipherTest, RoundTripsWithTheDefaultCost) {
    const QString plaintext = QStringLiteral("Résumé — 数据 🙂\n\tsecond line ");
    const QString encrypted = test::waitFor(SecureTextCipher().encrypt(plaintext, kPassphrase));
    EXPECT_TRUE(encrypted.startsWith("BRINDLEX-ENC-V1:"));
    const Json envelope = envelopeOf(encrypted);
    EXPECT_EQ(envelope["m"], 19456);
    EXPECT_EQ(envelope["t"], 2);
    EXPECT_EQ(envelope["p"], 1);
    EXPECT_EQ(decrypt(encrypted), plaintext);
}

TEST(SecureTextCipherTest, WritesTheEnvelopeAnIndependentReaderOpens) {
    // The leading U+FEFF is part of the text; a UTF-8 decoder that strips byte order marks would
    // lose it.
    const QString encrypted = encryptFast(QStringLiteral("\uFEFFkeep the mark"));
    // The allowed set has no plus, slash or white space, which fits the URL alphabet with its
    // padding and the prefix.
    EXPECT_EQ(encrypted.indexOf(QRegularExpression("[^A-Za-z0-9_=:-]")), -1) << "one printable line";
    const Json envelope = envelopeOf(encrypted);
    std::vector<std::string> keys;
    for (const auto& item : envelope.items()) keys.push_back(item.key());
    // Compares the order of the members as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"v", "kdf", "m", "t", "p", "salt", "nonce", "data"}));
    EXPECT_EQ(envelope["v"], 1);
    EXPECT_EQ(envelope["kdf"], "argon2id");
    const QByteArray salt = field(envelope, "salt");
    const QByteArray nonce = field(envelope, "nonce");
    const QByteArray data = field(envelope, "data");
    ASSERT_EQ(salt.size(), 16);
    ASSERT_EQ(nonce.size(), 12);
    // The numbers must match the cheap parameters that encryptFast uses, or the derived key will
    // not open the data.
    const QByteArray key = referenceKey(kPassphrase.toUtf8(), salt, 64, 1, 1);
    // The last 16 bytes of data are the tag and everything before them is ciphertext.
    EXPECT_EQ(referenceGcm(false, key, nonce, data.left(data.size() - 16), data.right(16)),
              QStringLiteral("\uFEFFkeep the mark").toUtf8());
}

// Uses several lanes and passes, settings the cipher's own output in these tests never has. Both
// envelopes respect Argon2's minimum of 8 KiB a lane: two lanes need 16 of the 32, four lanes need
// 32 of the 64.
TEST(SecureTextCipherTest, OpensAnEnvelopeAnIndependentWriterMade) {
    EXPECT_EQ(decrypt(textOf(referenceEnvelope("from elsewhere", kPassphrase.toUtf8(), 32, 3, 2))), "from elsewhere");
    EXPECT_EQ(decrypt(textOf(referenceEnvelope("four lanes", kPassphrase.toUtf8(), 64, 1, 4))), "four lanes");
}

// Salt and nonce must be fresh for each encryption; repeating a nonce under the same key breaks
// GCM.
TEST(SecureTextCipherTest, TwoEncryptionsDifferAndBothDecrypt) {
    const QString first = encryptFast("same text");
    const QString second = encryptFast("same text");
    EXPECT_NE(first, second);
    EXPECT_NE(envelopeOf(first)["salt"], envelopeOf(second)["salt"]);
    EXPECT_NE(envelopeOf(first)["nonce"], envelopeOf(second)["nonce"]);
    EXPECT_EQ(decrypt(first), "same text");
    EXPECT_EQ(decrypt(second), "same text");
}

TEST(SecureTextCipherTest, WrappedAndSpacedTextDecrypts) {
    const QString encrypted = encryptFast("wrapped");
    QString wrapped = QStringLiteral(" \n\t");
    // The step is odd, so i alternates between even and odd (0, 19, 38) and both kinds of
    // separator get used. The first slice is longer than the 16-character prefix, so the breaks
    // fall in the payload and never inside the prefix.
    for (qsizetype i = 0; i < encrypted.size(); i += 19) {
        wrapped += encrypted.mid(i, 19) + (i % 2 ? QStringLiteral("\r\n") : QStringLiteral(" \u00A0"));
    }
    wrapped += QStringLiteral("\uFEFF\n");
    EXPECT_EQ(decrypt(wrapped), "wrapped");
}

// Only a zero-length text counts as empty; spaces are encrypted and come back unchanged.
TEST(SecureTextCipherTest, WhiteSpaceAloneIsText) { EXPECT_EQ(decrypt(encryptFast("   ")), "   "); }

TEST(SecureTextCipherTest, EncryptRefusesEmptyInputsTextFirst) {
    // Both inputs are empty here, and the reported code shows that the text is checked before the
    // passphrase.
    EXPECT_EQ(codeOf([] { encryptFast("", ""); }), "empty_text");
    EXPECT_EQ(codeOf([] { encryptFast("x", ""); }), "empty_passphrase");
}

TEST(SecureTextCipherTest, AWrongPassphraseIsRejected) {
    const QString encrypted = encryptFast("secret");
    // The passphrase differs only in the case of its last letter. A wrong one gives the same code
    // as altered data, since both appear as a tag that does not match.
    EXPECT_EQ(codeOf([&] { decrypt(encrypted, "correct horsE"); }), "rejected");
    EXPECT_EQ(codeOf([&] { decrypt(encrypted, ""); }), "empty_passphrase");
}

// 7 KiB is below the minimum of 8, five passes are one too many, and four lanes need 32 KiB but
// get 16. These are mistakes of the calling code, so they raise std::invalid_argument and not the
// exception meant for the user.
TEST(SecureTextCipherTest, ParametersDecryptionWouldRefuseAreNotWritten) {
    for (const auto& parameters : {SecureTextCipher::Parameters{7, 1, 1}, SecureTextCipher::Parameters{64, 5, 1},
                                   SecureTextCipher::Parameters{16, 1, 4}}) {
        EXPECT_THROW(test::waitFor(SecureTextCipher(parameters).encrypt("x", "y")), std::invalid_argument);
    }
}

TEST(SecureTextCipherTest, TheExceptionCarriesTheUsersSentence) {
    EXPECT_EQ(SecureTextException(SecureTextErrorCode::rejected).message(),
              "The passphrase is incorrect, or the encrypted text was changed.");
    EXPECT_EQ(SecureTextException(SecureTextErrorCode::notEncrypted).message(),
              "This is not Quillon AI encrypted text. Switch to Encrypt, or select an encrypted block.");
    EXPECT_STREQ(SecureTextException(SecureTextErrorCode::corrupt).what(),
                 "This encrypted text is damaged and cannot be opened.");
}

// One malformed or tampered input and the code its decryption fails with ("" = it decrypts).
struct TamperCase {
    const char* name;
    // Receives the suite's shared valid text; rows that need something unrelated ignore it and
    // build their own.
    std::function<QString(const QString& valid)> make;
    QString code;
    friend void PrintTo(const TamperCase& c, std::ostream* os) { *os << c.name; }
};

// Replaces the member, or adds it if the envelope has none, which is how the row with an unknown
// member is made.
QString withMember(const QString& valid, const char* key, Json value) {
    Json envelope = envelopeOf(valid);
    envelope[key] = std::move(value);
    return textOf(envelope);
}

QString withoutMember(const QString& valid, const char* key) {
    Json envelope = envelopeOf(valid);
    envelope.erase(key);
    return textOf(envelope);
}

// Flips the lowest bit of one byte. The 13-byte plaintext gives 29 bytes of data, so index 0 lies
// in the ciphertext and index 28 in the tag.
QString withFlippedDataByte(const QString& valid, bool inTag) {
    Json envelope = envelopeOf(valid);
    QByteArray data = field(envelope, "data");
    data[inTag ? data.size() - 1 : 0] = char(data[inTag ? data.size() - 1 : 0] ^ 0x01);
    envelope["data"] = base64(data);
    return textOf(envelope);
}

// Encodes arbitrary bytes correctly, so decoding succeeds and the failure has to come from a later
// step such as reading the JSON.
QString payload(const QByteArray& bytes) {
    return QLatin1String(kSecureTextPrefix) + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

class SecureTextTamperTest : public ::testing::TestWithParam<TamperCase> {
protected:
    // Runs once before the suite's first row, so one encryption serves the whole table. Rows get
    // the text as a const reference and must return a changed copy.
    static void SetUpTestSuite() { _valid = new QString(encryptFast("the plaintext")); }
    static void TearDownTestSuite() { delete _valid; }
    static QString* _valid;
};
QString* SecureTextTamperTest::_valid = nullptr;

TEST_P(SecureTextTamperTest, FailsWithTheRightCode) {
    const QString text = GetParam().make(*_valid);
    QString result;
    const QString code = codeOf([&] { result = decrypt(text); });
    EXPECT_EQ(code, GetParam().code);
    // On failure the result was never assigned, so the plaintext is compared only for rows that
    // expect success.
    if (GetParam().code.isEmpty()) {
        EXPECT_EQ(result, "the plaintext");
    }
}

// The value is captured by copy because the lambda runs long after this call returns. The key is
// kept as a bare pointer, so it must be a string literal or something that lives as long.
TamperCase member(const char* name, const char* key, Json value, const char* code) {
    return {name, [key, value](const QString& v) { return withMember(v, key, value); }, code};
}

INSTANTIATE_TEST_SUITE_P(
    Table, SecureTextTamperTest,
    ::testing::Values(
        TamperCase{"Untouched", [](const QString& v) { return v; }, ""},
        TamperCase{"EmptyText", [](const QString&) { return QString(); }, "not_encrypted"},
        TamperCase{"PlainText", [](const QString&) { return QStringLiteral("hello"); }, "not_encrypted"},
        TamperCase{"PrefixInLowerCase", [](const QString& v) { return v.toLower(); }, "not_encrypted"},
        TamperCase{"OtherVersion", [](const QString& v) { return QString(v).replace("V1:", "V2:"); },
                   "unsupported_format"},
        TamperCase{"VersionTen", [](const QString& v) { return QString(v).replace("V1:", "V10:"); },
                   "unsupported_format"},
        TamperCase{"BarePrefixWithoutVersion", [](const QString&) { return QStringLiteral("BRINDLEX-ENC-V"); },
                   "unsupported_format"},
        TamperCase{"PrefixWithoutColon", [](const QString&) { return QStringLiteral("BRINDLEX-ENC-V1 abc"); },
                   "unsupported_format"},
        TamperCase{"NothingAfterThePrefix", [](const QString&) { return QStringLiteral("BRINDLEX-ENC-V1:"); },
                   "corrupt"},
        TamperCase{"NotBase64url", [](const QString&) { return QStringLiteral("BRINDLEX-ENC-V1:%%%%"); }, "corrupt"},
        // "??????" puts "_" into the base64url form; the standard alphabet's "/" is refused.
        TamperCase{"StandardBase64Alphabet",
                   [](const QString&) {
                       // The prefix is cut off first because it contains dashes, which the
                       // replacement below would turn into plus signs. The question marks start at
                       // byte 12, a multiple of three, so each group of three encodes as "Pz8_".
                       QString encoded = payload(R"({"v":1,"x":"??????"})").mid(16);
                       // Guards the row itself: without an underscore the replacement would change
                       // nothing and the wrong alphabet would go untested.
                       EXPECT_TRUE(encoded.contains('_'));
                       return QStringLiteral("BRINDLEX-ENC-V1:") + encoded.replace('_', '/').replace('-', '+');
                   },
                   "corrupt"},
        TamperCase{"TruncatedPayload", [](const QString& v) { return v.left(v.size() - 7); }, "corrupt"},
        TamperCase{"NotJson", [](const QString&) { return payload("not json"); }, "corrupt"},
        TamperCase{"NotAnObject", [](const QString&) { return payload("[1, 2]"); }, "corrupt"},
        TamperCase{"NotUtf8", [](const QString&) { return payload("{\"v\": \"\xff\"}"); }, "corrupt"},
        TamperCase{"NonAsciiInsidePayload", [](const QString& v) { return QString(v).insert(30, QChar(0xE9)); },
                   "corrupt"},
        member("VersionTwo", "v", 2, "unsupported_format"),
        member("VersionAsText", "v", "1", "unsupported_format"),
        member("VersionAsReal", "v", 1.0, ""),
        TamperCase{"VersionMissing", [](const QString& v) { return withoutMember(v, "v"); }, "unsupported_format"},
        member("OtherKdf", "kdf", "argon2i", "unsupported_format"),
        member("KdfInUpperCase", "kdf", "Argon2id", "unsupported_format"),
        TamperCase{"KdfMissing", [](const QString& v) { return withoutMember(v, "kdf"); }, "unsupported_format"},
        member("MemoryBelowTheMinimum", "m", 7, "unsupported_format"),
        member("MemoryAboveTheMaximum", "m", 262145, "unsupported_format"),
        member("MemoryAsText", "m", "64", "unsupported_format"),
        member("MemoryNull", "m", nullptr, "unsupported_format"),
        member("MemoryHuge", "m", 1e300, "unsupported_format"),
        member("MemoryRealIsTruncated", "m", 64.9, ""),
        member("PassesZero", "t", 0, "unsupported_format"),
        member("PassesFive", "t", 5, "unsupported_format"),
        member("LanesZero", "p", 0, "unsupported_format"),
        member("LanesFive", "p", 5, "unsupported_format"),
        // Within the bounds, but libargon2 needs 8 KiB a lane.
        TamperCase{"MemoryTooSmallForTheLanes",
                   [](const QString& v) {
                       // Each value is allowed alone, so the row has to change both: two lanes
                       // need 16 KiB and only 8 are offered.
                       Json e = envelopeOf(v);
                       e["m"] = 8;
                       e["p"] = 2;
                       return textOf(e);
                   },
                   "unsupported_format"},
        member("OtherMemoryGivesAnotherKey", "m", 65, "rejected"),
        member("SaltOfEightBytes", "salt", base64(QByteArray(8, 'a')), "corrupt"),
        member("NonceOfSixteenBytes", "nonce", base64(QByteArray(16, 'a')), "corrupt"),
        member("NonceOfElevenBytes", "nonce", base64(QByteArray(11, 'a')), "corrupt"),
        member("DataOfOnlyATag", "data", base64(QByteArray(16, 'a')), "corrupt"),
        member("EmptySalt", "salt", "", "corrupt"),
        member("SaltAsNumber", "salt", 5, "corrupt"),
        member("NonceNotBase64", "nonce", "!!!!", "corrupt"),
        member("NonceInTheUrlAlphabet", "nonce", "-_-_-_-_-_-_-_-_", "corrupt"),
        TamperCase{"DataMissing", [](const QString& v) { return withoutMember(v, "data"); }, "corrupt"},
        member("OtherSaltGivesAnotherKey", "salt", base64(QByteArray(16, 'b')), "rejected"),
        member("LongerSaltIsAccepted", "salt", base64(QByteArray(24, 'b')), "rejected"),
        member("OtherNonce", "nonce", base64(QByteArray(12, 'b')), "rejected"),
        TamperCase{"CiphertextByteChanged", [](const QString& v) { return withFlippedDataByte(v, false); }, "rejected"},
        TamperCase{"TagByteChanged", [](const QString& v) { return withFlippedDataByte(v, true); }, "rejected"},
        member("UnknownMembersAreIgnored", "note", "hello", ""),
        TamperCase{"PlaintextNotUtf8",
                   [](const QString&) { return textOf(referenceEnvelope("\xc3\x28", kPassphrase.toUtf8())); },
                   "corrupt"}),
    [](const auto& info) { return std::string(info.param.name); });

// Leading white space is skipped, but the prefix must then come first and carry version 1. Nothing
// after it is examined: a bare prefix already selects decrypt, although decrypting it ends in
// "corrupt".
TEST(SecureTextModeTest, RecognisesEncryptedText) {
    EXPECT_TRUE(isBrindlexCiphertext("  BRINDLEX-ENC-V1:abc"));
    EXPECT_FALSE(isBrindlexCiphertext("BRINDLEX-ENC-V2:abc"));
    EXPECT_FALSE(isBrindlexCiphertext("see BRINDLEX-ENC-V1:abc"));
    EXPECT_EQ(detectSecureTextMode("\nBRINDLEX-ENC-V1:"), SecureTextMode::decrypt);
    EXPECT_EQ(detectSecureTextMode("hello"), SecureTextMode::encrypt);
}

// The last argument is the repeated passphrase, compared exactly and only when encrypting, so
// "other" against "pass" is fine for decryption. An empty passphrase is reported even though it
// equals its empty repetition.
TEST(SecureTextModeTest, PassphraseProblems) {
    EXPECT_EQ(passphraseProblem("", SecureTextMode::encrypt, ""), "Enter a passphrase.");
    EXPECT_EQ(passphraseProblem("pass ", SecureTextMode::encrypt, "pass"), "The passphrases do not match.");
    EXPECT_EQ(passphraseProblem("pass", SecureTextMode::encrypt, "pass"), std::nullopt);
    EXPECT_EQ(passphraseProblem("other", SecureTextMode::decrypt, "pass"), std::nullopt);
    EXPECT_EQ(passphraseProblem(" ", SecureTextMode::encrypt, " "), std::nullopt) << "nothing is trimmed";
}

}  // namespace
}  // namespace quillon
