#include "pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace sorvane::pkce {
namespace {

QString drawFrom(QLatin1String alphabet, int length) {
    QString out;
    out.reserve(length);
    // Draws at or above the last whole multiple of the alphabet's size are thrown away, so every
    // character is exactly equally likely (a plain modulo or scaling would favour some).
    QRandomGenerator* random = QRandomGenerator::system();
    const quint64 size = quint64(alphabet.size());
    const quint64 limit = (quint64(1) << 32) / size * size;
    while (out.size() < length) {
        const quint64 draw = random->generate();
        if (draw < limit) out += alphabet[qsizetype(draw % size)];
    }
    return out;
}

}  // namespace

QString generateCodeVerifier() {
    return drawFrom(QLatin1String("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~"), 64);
}

QString generateCodeChallenge(const QString& verifier) {
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomUrlSafeString(int length) {
    return drawFrom(QLatin1String("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"), length);
}

}  // namespace sorvane::pkce
