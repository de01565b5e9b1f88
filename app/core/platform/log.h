#pragma once

#include <QString>

namespace sorvane {

inline constexpr const char* kRedactedStreamUrl = "<stream-url-redacted>";

// Replaces every http(s) address in `text` with "<stream-url-redacted>": stream addresses carry
// signatures and tokens and must not reach a log.
QString redactStreamUrls(const QString& text);

}  // namespace sorvane
