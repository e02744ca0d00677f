#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

namespace gpscard {

// SHA-256 through OpenSSL's libcrypto, which uses the processor's SHA
// instructions where it has them: a catalogued picture is hashed once, at
// the speed the disk is written.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(QByteArrayView bytes);
    // The 64 lower-case hex digits; the hash starts anew afterwards.
    QByteArray HexDigest();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// The hex digest of `bytes`.
QByteArray Sha256Hex(QByteArrayView bytes);

}  // namespace gpscard
