// Any subscription text in; profiles with distinct ids or a failure out, never a crash, a hang or a
// leak, and every profile's stored form reads back to the same record.
#include "core/subscription_parser/subscription_parser.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <exception>

using namespace sorvane::network;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        SubscriptionParser::decode64(text);
    } catch (const std::exception&) {
    }
    try {
        const SubscriptionParseResult result = SubscriptionParser::parse(text);
        if (result.profiles.isEmpty()) __builtin_trap();
        QSet<QString> ids;
        for (const NetworkProfile& profile : result.profiles) {
            if (ids.contains(profile.id) || profile.id.size() != 64) __builtin_trap();
            ids.insert(profile.id);
            skipsCertificateCheck(profile);
            const QJsonObject stored = QJsonDocument::fromJson(profile.toJsonText()).object();
            if (!(NetworkProfile::fromJson(stored) == profile)) __builtin_trap();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
