#pragma once

#include "core/models/local_import_summary.h"

#include <QString>

namespace sorvane::onboarding {

// Snack bar after a folder import: added and already-present counts (files that failed count in
// neither).
QString folderImportMessage(const LocalImportSummary& summary, bool isEn);
// Snack bar after choosing files: the added count alone.
QString filesImportMessage(const LocalImportSummary& summary, bool isEn);
// The library card's count line.
QString libraryCountLine(int count, bool isEn);
// The finish step's theme label: the titles of the four theme cards, the preset names for the other
// accent presets, and the mode id itself for anything else.
QString themeLabel(const QString& themeMode, bool isEn);
// "2 of 4" / "2 из 4".
QString servicesSummary(int signedIn, bool isEn);
// Minutes, a colon and two-digit seconds: 102 → "1:42".
QString formatClock(int seconds);

}  // namespace sorvane::onboarding
