/*
 * Computes SHA-256 through OpenSSL's EVP calls, over bytes given in one or more pieces; HexDigest
 * ends one hash and begins the next.
 */
#include "library/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace gpscard {

struct Sha256::Context {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(md); }
};

namespace {

// A null md, from a failed EVP_MD_CTX_new, is caught here.
void Start(EVP_MD_CTX* md) {
    if (!md || EVP_DigestInit_ex(md, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

}  // namespace

Sha256::Sha256() : context_(std::make_unique<Context>()) { Start(context_->md); }

Sha256::~Sha256() = default;

void Sha256::Add(QByteArrayView bytes) {
    EVP_DigestUpdate(context_->md, bytes.data(), size_t(bytes.size()));
}

QByteArray Sha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_->md, digest, &length);
    // A finished context takes no more data until it is initialised again.
    Start(context_->md);
    // The 32 digest bytes become 64 lower-case hex digits.
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

QByteArray Sha256Hex(QByteArrayView bytes) {
    Sha256 hash;
    hash.Add(bytes);
    return hash.HexDigest();
}

}  // namespace gpscard
