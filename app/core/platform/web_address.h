#pragma once

#include <QString>
#include <QUrl>

namespace sorvane {

// An absolute http(s) address with a host: the only kind of address the application opens or fetches.
bool isWebAddress(const QUrl& url);
// Text written as a web address ("http://…" or "https://…"), as a stored path tells a download from a file.
bool isWebAddress(const QString& text);

}  // namespace sorvane
