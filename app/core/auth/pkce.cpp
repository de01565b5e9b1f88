#include "pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace sorvane::pkce {
namespace {

QString drawFrom(QLatin1String alphabet, int length) {
    QString out;
    out.reserve(length);
    // bounded() rejects out-of-range draws, so every character is equally likely.
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i) out += alphabet[qsizetype(random->bounded(quint32(alphabet.size())))];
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
