#include "command_line.h"

#include <QStringDecoder>

namespace sorvane::runner {

QString argumentText(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return {};
    if (text.size() > kMaxArgumentUnits) {
        text.truncate(kMaxArgumentUnits);
        if (text.back().isHighSurrogate()) return {};
    }
    return text;
}

QStringList commandLineArguments(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.append(argumentText(QByteArrayView(argv[i])));
    return arguments;
}

}  // namespace sorvane::runner
