#pragma once

#include <QString>

namespace sorvane {

// The per-user folders every service keeps its files in. Each accessor creates its folder on first use.
// Tests move them by pointing HOME and the XDG variables at a temporary folder.
class AppPaths {
public:
    static QString documents();        // the user's documents folder
    static QString roamingAppData();   // configuration that follows the user (settings, tokens fallback)
    static QString applicationSupport();  // the application's own data (libraries, downloads, themes)
    static QString cache();            // disposable caches (streams, lyrics, artwork)
    static QString temporary();        // short-lived files of one operation
};

}  // namespace sorvane
