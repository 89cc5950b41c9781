/*
 * Turns text and a passphrase into a self-describing encrypted line, and back. Encryption draws a
 * random salt and nonce, derives a key from the passphrase, seals the UTF-8 text and packs
 * everything but the key and passphrase into a JSON envelope that is encoded behind the prefix.
 * Decryption unpacks the envelope and checks version, costs and field sizes before it derives the
 * key again, because the derivation spends the memory and time the envelope asks for. The
 * plaintext is handed on only after its tag has been verified. Just the derivation leaves the
 * calling thread; keys and decrypted bytes live in buffers that zero themselves.
 */
#include "app/features/writing/secure_text_cipher.h"

#include "app/core/kit/json.h"
#include "app/core/kit/text.h"
#include "app/features/writing/secure_text_exception.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quillon {

namespace {

constexpr int kSaltBytes = 16;
// decrypt insists on exactly this nonce length, so changing it would make existing envelopes
// unreadable. The salt length is only a minimum there.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// The key length of AES-256. The EVP calls get a bare pointer and read this many bytes from it.
constexpr int kKeyBytes = 32;
// The subtraction drops the terminating null, which leaves the 16 characters of the prefix.
constexpr qsizetype kPrefixLength = sizeof(kSecureTextPrefix) - 1;
// What an unknown version shares with the known one.
constexpr char kAnyVersionPrefix[] = "BRINDLEX-ENC-V";

[[noreturn]] void fail(SecureTextErrorCode code) { throw SecureTextException(code); }

// Bytes that are set to zero when they are no longer needed. Never copied, so no stray copy of
// a key or passphrase outlives its owner.
class SecureBytes {
public:
    explicit SecureBytes(std::size_t size = 0) : _bytes(size) {}
    // Copies the bytes, so the source still holds them and its owner must clear it.
    SecureBytes(const char* data, std::size_t size) : _bytes(data, data + size) {}
    ~SecureBytes() { wipe(); }
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;

    unsigned char* data() { return _bytes.data(); }
    const unsigned char* data() const { return _bytes.data(); }
    std::size_t size() const { return _bytes.size(); }
    // OPENSSL_cleanse is used because a plain memset before the memory is freed may be optimised
    // away. The size stays as it was, so a second wipe by the destructor simply zeroes the same
    // bytes again.
    void wipe() {
        if (!_bytes.empty()) OPENSSL_cleanse(_bytes.data(), _bytes.size());
    }

private:
    std::vector<unsigned char> _bytes;
};

// Zeroes a byte array this code made and alone holds; a shared one is left as it is (writing
// would only detach a copy).
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty() && !bytes.isDetached()) return;
    if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    // RAND_bytes reports success only with 1. Carrying on after a failure would use uninitialised
    // memory as the salt or nonce.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) {
        throw std::runtime_error("the secure random source failed");
    }
    return bytes;
}

// Argon2id of the passphrase on a worker; the passphrase copy is wiped there, the key by its
// owner.
QCoro::Task<std::shared_ptr<SecureBytes>> deriveKey(QString passphrase, QByteArray salt,
                                                    std::uint32_t memoryKiB, std::uint32_t passes,
                                                    std::uint32_t lanes) {
    // libargon2 wants at least 8 KiB a lane; fewer is a parameter set this build cannot read.
    if (memoryKiB < 8 * lanes) fail(SecureTextErrorCode::unsupportedFormat);
    QByteArray utf8 = passphrase.toUtf8();
    // The worker's lambda shares ownership of secret and key, so both buffers outlive the
    // derivation even if the awaiting coroutine is destroyed first.
    auto secret = std::make_shared<SecureBytes>(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    wipe(utf8);
    auto key = std::make_shared<SecureBytes>(kKeyBytes);
    auto derivation = [secret, key, salt, memoryKiB, passes, lanes] {
        const int result = argon2id_hash_raw(passes, memoryKiB, lanes, secret->data(), secret->size(),
                                             salt.constData(), static_cast<std::size_t>(salt.size()),
                                             key->data(), key->size());
        // Cleared as soon as the hash is done, since the coroutine's own reference can keep the
        // buffer alive longer.
        secret->wipe();
        return result;
    };
    QFuture<int> future = QtConcurrent::run(std::move(derivation));
    const int status = co_await future;
    // These statuses mean that the library refuses the cost parameters, so they are reported as a
    // format this build cannot read. Others, such as a failed memory allocation, are not the
    // envelope's doing and become a runtime_error below.
    if (status == ARGON2_MEMORY_TOO_LITTLE || status == ARGON2_LANES_TOO_MANY ||
        status == ARGON2_TIME_TOO_SMALL || status == ARGON2_MEMORY_TOO_MUCH) {
        fail(SecureTextErrorCode::unsupportedFormat);
    }
    if (status != ARGON2_OK) {
        throw std::runtime_error(std::string("key derivation failed: ") + argon2_error_message(status));
    }
    co_return key;
}

// Frees the cipher context on every way out, including the exceptions thrown by check. If the
// allocation fails, the constructor throws and the destructor does not run.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    CipherContext() {
        if (!ctx) throw std::runtime_error("no AES-GCM context");
    }
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
};

// EVP calls return 1 for success and zero or a negative number for failure, so the test is against
// 1 and not for truth.
void check(int result, const char* step) {
    if (result != 1) throw std::runtime_error(std::string("AES-GCM ") + step + " failed");
}

// EVP takes lengths as int. Leaving room for the tag keeps length + kTagBytes in seal from
// overflowing.
int checkedLength(qsizetype size) {
    if (size > INT_MAX - kTagBytes) throw std::runtime_error("the text is too long to encrypt");
    return static_cast<int>(size);
}

// The ciphertext followed by the tag.
QByteArray seal(const SecureBytes& key, const QByteArray& nonce, const QByteArray& plaintext) {
    CipherContext c;
    // The order is fixed: choose the cipher, set the nonce length on it, then supply key and
    // nonce. The nonce is read with whatever length is set at that moment.
    check(EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr), "set-up");
    check(EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr), "set-up");
    check(EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(),
                             reinterpret_cast<const unsigned char*>(nonce.constData())), "set-up");
    const int length = checkedLength(plaintext.size());
    // GCM does not pad, so the ciphertext is as long as the plaintext: 5 bytes of text give 5 + 16
    // = 21 bytes.
    QByteArray out(length + kTagBytes, Qt::Uninitialized);
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    check(EVP_EncryptUpdate(c.ctx, bytes, &written,
                            reinterpret_cast<const unsigned char*>(plaintext.constData()), length), "encryption");
    int finished = 0;
    check(EVP_EncryptFinal_ex(c.ctx, bytes + written, &finished), "encryption");
    // The tag covers the whole message and can be fetched only after the final step.
    check(EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, bytes + written + finished), "tag");
    out.resize(written + finished + kTagBytes);
    return out;
}

// Throws "rejected" when the tag does not match.
std::unique_ptr<SecureBytes> open(const SecureBytes& key, const QByteArray& nonce, const QByteArray& data) {
    // Expects data longer than the tag, which decrypt has checked. 21 bytes leave 5 of ciphertext.
    const int length = checkedLength(data.size() - kTagBytes);
    CipherContext c;
    check(EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr), "set-up");
    check(EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr), "set-up");
    check(EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(),
                             reinterpret_cast<const unsigned char*>(nonce.constData())), "set-up");
    auto plain = std::make_unique<SecureBytes>(static_cast<std::size_t>(length) + kTagBytes);
    int written = 0;
    // The bytes written here are not yet authenticated and must not leave this function before the
    // final step succeeds.
    check(EVP_DecryptUpdate(c.ctx, plain->data(), &written,
                            reinterpret_cast<const unsigned char*>(data.constData()), length), "decryption");
    // A separate copy, because the control call takes a mutable pointer while data is const.
    QByteArray tag = data.right(kTagBytes);
    check(EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()), "tag");
    int finished = 0;
    // This is where the tag is compared. On a mismatch the exception destroys plain, which zeroes
    // the unverified text.
    if (EVP_DecryptFinal_ex(c.ctx, plain->data() + written, &finished) <= 0) {
        fail(SecureTextErrorCode::rejected);
    }
    // Copies just the bytes produced, without the spare room at the end, so that size() is the
    // length of the text. The larger buffer is zeroed when it goes out of scope.
    auto exact = std::make_unique<SecureBytes>(reinterpret_cast<const char*>(plain->data()),
                                               static_cast<std::size_t>(written + finished));
    return exact;
}

// Without the abort flag Qt skips characters outside the alphabet and returns a result anyway, so
// damaged input would pass as valid.
std::optional<QByteArray> strictBase64(const QByteArray& text, QByteArray::Base64Options alphabet) {
    auto result = QByteArray::fromBase64Encoding(text, alphabet | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return std::move(result.decoded);
}

Json readPayload(const QString& text) {
    const QString trimmed = trimWhiteSpace(text);
    const QLatin1String prefix(kSecureTextPrefix);
    // Tested before the plain prefix check so that text starting "BRINDLEX-ENC-V2:" is reported as
    // an unsupported format, not as text that was never encrypted.
    if (trimmed.startsWith(QLatin1String(kAnyVersionPrefix)) && !trimmed.startsWith(prefix)) {
        fail(SecureTextErrorCode::unsupportedFormat);
    }
    if (!trimmed.startsWith(prefix)) fail(SecureTextErrorCode::notEncrypted);

    QByteArray encoded;
    encoded.reserve(trimmed.size() - kPrefixLength);
    for (qsizetype i = kPrefixLength; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (isEcmaWhiteSpace(c.unicode())) continue;  // wrapped or spaced by a mail program or editor
        // The cast below keeps only the low byte, so without this test U+0141 would turn into the
        // valid base64 character "A" (0x41).
        if (c.unicode() > 0x7F) fail(SecureTextErrorCode::corrupt);
        encoded.append(static_cast<char>(c.unicode()));
    }
    const auto bytes = strictBase64(encoded, QByteArray::Base64UrlEncoding);
    if (!bytes) fail(SecureTextErrorCode::corrupt);
    Json envelope;
    try {
        envelope = parseJson(*bytes);
    } catch (const JsonFormatError&) {
        fail(SecureTextErrorCode::corrupt);
    }
    // An array or a bare number is valid JSON too, but has no fields to look up.
    if (!envelope.is_object()) fail(SecureTextErrorCode::corrupt);
    return envelope;
}

// An integer as it is, a real truncated toward zero, anything else -1.
std::int64_t asInt(const Json& envelope, const char* key) {
    const auto it = envelope.find(key);
    if (it == envelope.end()) return -1;
    // Has to precede the signed test, which is also true for unsigned values; a number above
    // INT64_MAX would otherwise wrap. The -1 returned for unusable values lies below the lower
    // bound of each cost, so decrypt refuses it.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(INT64_MAX) ? -1 : static_cast<std::int64_t>(value);
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number_float()) {
        // 2.9 reads as 2. NaN fails both comparisons of the negated test below and so gives -1 as
        // well.
        const double value = std::trunc(it->get<double>());
        // Far outside every bound; converting it would overflow.
        if (!(value > -1e18 && value < 1e18)) return -1;
        return static_cast<std::int64_t>(value);
    }
    return -1;
}

// A missing field, a non-string, an empty string and bad base64 all come back as nothing, which
// decrypt reports as corrupt. The fields use the standard base64 alphabet, unlike the envelope
// around them.
std::optional<QByteArray> decodeField(const Json& envelope, const char* key) {
    const auto it = envelope.find(key);
    if (it == envelope.end() || !it->is_string()) return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    return strictBase64(QByteArray::fromStdString(text), QByteArray::Base64Encoding);
}

bool within(std::int64_t value, std::int64_t low, std::int64_t high) { return value >= low && value <= high; }

QString decodeUtf8(const SecureBytes& bytes) {
    // A leading byte-order mark is part of the text the user encrypted: keep it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<qsizetype>(bytes.size())));
    // The tag has already matched at this point, so an error means that the encrypted bytes
    // themselves were not UTF-8.
    if (decoder.hasError()) fail(SecureTextErrorCode::corrupt);
    return text;
}

}  // namespace

// Looks at the prefix alone; whether the rest can be decoded shows only in decrypt.
bool isBrindlexCiphertext(const QString& text) {
    return trimWhiteSpace(text).startsWith(QLatin1String(kSecureTextPrefix));
}

SecureTextMode detectSecureTextMode(const QString& text) {
    return isBrindlexCiphertext(text) ? SecureTextMode::decrypt : SecureTextMode::encrypt;
}

std::optional<QString> passphraseProblem(const QString& confirmation, SecureTextMode mode,
                                         const QString& passphrase) {
    // Comes before the comparison, since two empty fields would otherwise count as a match.
    if (passphrase.isEmpty()) return QStringLiteral("Enter a passphrase.");
    if (mode == SecureTextMode::encrypt && confirmation != passphrase) {
        return QStringLiteral("The passphrases do not match.");
    }
    return std::nullopt;
}

QCoro::Task<QString> SecureTextCipher::encrypt(QString plaintext, QString passphrase) const {
    if (plaintext.isEmpty()) fail(SecureTextErrorCode::emptyText);
    if (passphrase.isEmpty()) fail(SecureTextErrorCode::emptyPassphrase);
    const Parameters parameters = _parameters;  // `this` may be gone after the derivation
    // Applies the bounds of decrypt, so that no envelope is written that could not be opened
    // again. The last condition is Argon2's own minimum: 3 lanes need at least 24 KiB.
    if (!within(parameters.memoryKiB, kMinMemoryKiB, kMaxMemoryKiB) ||
        !within(parameters.passes, 1, kMaxPasses) || !within(parameters.lanes, 1, kMaxLanes) ||
        parameters.memoryKiB < 8 * parameters.lanes) {
        throw std::invalid_argument("Argon2id parameters outside what decryption accepts");
    }

    // Both are drawn anew for each call, so the same text and passphrase give a different result
    // every time. GCM loses its protection if a nonce is used twice with the same key.
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray nonce = randomBytes(kNonceBytes);
    auto derivation = deriveKey(passphrase, salt, parameters.memoryKiB, parameters.passes, parameters.lanes);
    const auto key = co_await std::move(derivation);
    QByteArray plainBytes = plaintext.toUtf8();
    QByteArray data;
    // A QByteArray does not zero itself, so the plaintext bytes are wiped on the failure path as
    // well as after success.
    try {
        data = seal(*key, nonce, plainBytes);
    } catch (...) {
        wipe(plainBytes);
        throw;
    }
    wipe(plainBytes);

    // The costs and the salt are stored readable because decrypt needs them to derive the same
    // key. Altering one of them leads to a different key, and the tag check then fails.
    Json envelope = Json::object();
    envelope["v"] = 1;
    envelope["kdf"] = "argon2id";
    envelope["m"] = parameters.memoryKiB;
    envelope["t"] = parameters.passes;
    envelope["p"] = parameters.lanes;
    envelope["salt"] = salt.toBase64().toStdString();
    envelope["nonce"] = nonce.toBase64().toStdString();
    envelope["data"] = data.toBase64().toStdString();
    // The outer encoding uses the URL alphabet, and readPayload must decode with the same one.
    // Encoding the whole envelope also keeps the JSON's quotes and braces out of the text the user
    // handles.
    const QByteArray encoded = toJsonBytes(envelope).toBase64(QByteArray::Base64UrlEncoding);
    co_return QLatin1String(kSecureTextPrefix) + QString::fromLatin1(encoded);
}

QCoro::Task<QString> SecureTextCipher::decrypt(QString text, QString passphrase) const {
    // Checked ahead of the text, so an empty passphrase is reported even when the text is not
    // encrypted.
    if (passphrase.isEmpty()) fail(SecureTextErrorCode::emptyPassphrase);
    const Json envelope = readPayload(text);
    const std::int64_t memoryKiB = asInt(envelope, "m");
    const std::int64_t passes = asInt(envelope, "t");
    const std::int64_t lanes = asInt(envelope, "p");

    const auto version = envelope.find("v");
    const auto kdf = envelope.find("kdf");
    // The version may be written 1 or 1.0. An unknown version or derivation is refused before the
    // other fields are judged, so a different layout counts as unsupported and not as corrupt.
    if (version == envelope.end() || !version->is_number() || version->get<double>() != 1.0 ||
        kdf == envelope.end() || !kdf->is_string() || kdf->get<std::string>() != "argon2id") {
        fail(SecureTextErrorCode::unsupportedFormat);
    }
    // Must precede the narrowing casts and the derivation: a missing cost arrives as -1 and would
    // become 4294967295 as an unsigned 32-bit number.
    if (!within(memoryKiB, kMinMemoryKiB, kMaxMemoryKiB) || !within(passes, 1, kMaxPasses) ||
        !within(lanes, 1, kMaxLanes)) {
        fail(SecureTextErrorCode::unsupportedFormat);
    }

    const auto salt = decodeField(envelope, "salt");
    const auto nonce = decodeField(envelope, "nonce");
    const auto data = decodeField(envelope, "data");
    // A longer salt is accepted, but the nonce must have the length that open sets. Since encrypt
    // refuses empty text, the shortest valid data is 17 bytes: one of ciphertext and the tag.
    if (!salt || !nonce || !data || salt->size() < kSaltBytes || nonce->size() != kNonceBytes ||
        data->size() <= kTagBytes) {
        fail(SecureTextErrorCode::corrupt);
    }

    auto derivation = deriveKey(passphrase, *salt, static_cast<std::uint32_t>(memoryKiB),
                                static_cast<std::uint32_t>(passes), static_cast<std::uint32_t>(lanes));
    const auto key = co_await std::move(derivation);
    const auto plain = open(*key, *nonce, *data);
    co_return decodeUtf8(*plain);
}

}  // namespace quillon
