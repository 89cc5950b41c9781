// libcrypto and libargon2 serve only the passphrase cipher, which most sessions never use, yet
// loading them with the application library took nearly a third of its load time and 1.5 MiB of
// resident memory, all before the first window. On Linux the few entry points the cipher calls
// are defined here instead: each opens its library on first use and hands over to the real
// function, so neither library is a dependency of the application and neither is loaded until
// the first encryption. Without the library the calls fail the way the cipher already reports (no
// context, no random bytes, a key derivation error), never silently.
//
// The prototypes come from the libraries' own headers, so a signature that differs from the real
// one does not compile. dlsym looks in the opened library only: asking the whole process would
// find these very definitions again.
#if defined(__linux__)

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>

#include <dlfcn.h>
#include <string.h>

#include <mutex>

namespace {

#define QUILLON_SONAME_VERSION(v) #v
#define QUILLON_SONAME(name, v) "lib" name ".so." QUILLON_SONAME_VERSION(v)

// The sonames of the ABI the headers above describe.
constexpr char kCryptoLibrary[] = QUILLON_SONAME("crypto", OPENSSL_SHLIB_VERSION);
constexpr char kArgon2Library[] = "libargon2.so.1";

class OnDemandLibrary {
public:
    explicit OnDemandLibrary(const char* soname) : _soname(soname) {}

    // The real `name`, or null when the library or the symbol is missing. The key derivation
    // runs on a worker thread, so the first opening may race with one on the UI thread.
    template <typename Function>
    Function* find(const char* name) {
        std::call_once(_opened, [this] { _handle = dlopen(_soname, RTLD_NOW | RTLD_LOCAL); });
        return _handle ? reinterpret_cast<Function*>(dlsym(_handle, name)) : nullptr;
    }

private:
    const char* _soname;
    std::once_flag _opened;
    void* _handle = nullptr;
};

OnDemandLibrary& crypto() {
    static OnDemandLibrary library(kCryptoLibrary);
    return library;
}

OnDemandLibrary& argon2() {
    static OnDemandLibrary library(kArgon2Library);
    return library;
}

// Each entry point resolves once; a missing one stays null and the caller's failure value applies.
#define QUILLON_REAL(library, function)                                                  \
    static auto* const real = library().find<decltype(function)>(#function)

}  // namespace

extern "C" {

// Wiping needs no library: glibc's own wipe is not optimised away either.
void OPENSSL_cleanse(void* ptr, size_t len) {
    if (ptr && len) explicit_bzero(ptr, len);
}

int RAND_bytes(unsigned char* buf, int num) {
    QUILLON_REAL(crypto, RAND_bytes);
    return real ? real(buf, num) : 0;
}

EVP_CIPHER_CTX* EVP_CIPHER_CTX_new(void) {
    QUILLON_REAL(crypto, EVP_CIPHER_CTX_new);
    return real ? real() : nullptr;
}

void EVP_CIPHER_CTX_free(EVP_CIPHER_CTX* ctx) {
    QUILLON_REAL(crypto, EVP_CIPHER_CTX_free);
    if (real) real(ctx);
}

int EVP_CIPHER_CTX_ctrl(EVP_CIPHER_CTX* ctx, int type, int arg, void* ptr) {
    QUILLON_REAL(crypto, EVP_CIPHER_CTX_ctrl);
    return real ? real(ctx, type, arg, ptr) : 0;
}

const EVP_CIPHER* EVP_aes_256_gcm(void) {
    QUILLON_REAL(crypto, EVP_aes_256_gcm);
    return real ? real() : nullptr;
}

int EVP_EncryptInit_ex(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* cipher, ENGINE* impl, const unsigned char* key,
                       const unsigned char* iv) {
    QUILLON_REAL(crypto, EVP_EncryptInit_ex);
    return real ? real(ctx, cipher, impl, key, iv) : 0;
}

int EVP_EncryptUpdate(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl, const unsigned char* in, int inl) {
    QUILLON_REAL(crypto, EVP_EncryptUpdate);
    return real ? real(ctx, out, outl, in, inl) : 0;
}

int EVP_EncryptFinal_ex(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl) {
    QUILLON_REAL(crypto, EVP_EncryptFinal_ex);
    return real ? real(ctx, out, outl) : 0;
}

int EVP_DecryptInit_ex(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* cipher, ENGINE* impl, const unsigned char* key,
                       const unsigned char* iv) {
    QUILLON_REAL(crypto, EVP_DecryptInit_ex);
    return real ? real(ctx, cipher, impl, key, iv) : 0;
}

int EVP_DecryptUpdate(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl, const unsigned char* in, int inl) {
    QUILLON_REAL(crypto, EVP_DecryptUpdate);
    return real ? real(ctx, out, outl, in, inl) : 0;
}

int EVP_DecryptFinal_ex(EVP_CIPHER_CTX* ctx, unsigned char* outm, int* outl) {
    QUILLON_REAL(crypto, EVP_DecryptFinal_ex);
    return real ? real(ctx, outm, outl) : 0;
}

int argon2id_hash_raw(const uint32_t t_cost, const uint32_t m_cost, const uint32_t parallelism, const void* pwd,
                      const size_t pwdlen, const void* salt, const size_t saltlen, void* hash, const size_t hashlen) {
    QUILLON_REAL(argon2, argon2id_hash_raw);
    // Not one of the codes the cipher reads as an unsupported format: it reports the message below.
    return real ? real(t_cost, m_cost, parallelism, pwd, pwdlen, salt, saltlen, hash, hashlen) : ARGON2_MISSING_ARGS;
}

const char* argon2_error_message(int error_code) {
    QUILLON_REAL(argon2, argon2_error_message);
    return real ? real(error_code) : "libargon2.so.1 could not be loaded";
}

}  // extern "C"

#endif  // __linux__
