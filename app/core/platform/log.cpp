#include "log.h"

#include <QRegularExpression>

namespace sorvane {

QString redactStreamUrls(const QString& text) {
    static const QRegularExpression url(QStringLiteral(R"((?:https?|wss?)://[^\s"'<>]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    result.replace(url, QString::fromLatin1(kRedactedStreamUrl));
    return result;
}

}  // namespace sorvane
