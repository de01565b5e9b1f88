#include "onboarding_texts.h"

namespace sorvane::onboarding {

QString folderImportMessage(const LocalImportSummary& s, bool isEn) {
    return isEn ? QStringLiteral("Added %1 tracks (%2 already in library)").arg(s.added).arg(s.alreadyPresent)
                : QStringLiteral("Добавлено %1 треков (%2 уже в библиотеке)").arg(s.added).arg(s.alreadyPresent);
}

QString filesImportMessage(const LocalImportSummary& s, bool isEn) {
    return isEn ? QStringLiteral("Imported %1 audio files").arg(s.added)
                : QStringLiteral("Импортировано %1 аудиофайлов").arg(s.added);
}

QString libraryCountLine(int count, bool isEn) {
    return isEn ? QStringLiteral("%1 audio files imported").arg(count)
                : QStringLiteral("Импортировано треков: %1").arg(count);
}

QString themeLabel(const QString& mode, bool isEn) {
    if (mode == QLatin1String("oled")) return QStringLiteral("OLED Pure Black");
    if (mode == QLatin1String("cyber_obsidian")) return QStringLiteral("Cyber Obsidian");
    if (mode == QLatin1String("dopamine_ellekit")) return QStringLiteral("ElleKit Purple");
    if (mode == QLatin1String("dynamic_artwork")) return QStringLiteral("Dynamic Artwork");
    // Modes chosen in the settings window.
    if (mode == QLatin1String("dopamine_green")) return QStringLiteral("Dopamine Classic");
    if (mode == QLatin1String("dopamine_blue")) return QStringLiteral("Deep Blue Sky");
    if (mode == QLatin1String("dopamine_red")) return QStringLiteral("Blood Sky");
    if (mode == QLatin1String("dopamine_purple")) return QStringLiteral("Desert Dusk");
    if (mode == QLatin1String("custom")) return isEn ? QStringLiteral("Custom") : QStringLiteral("Своя тема");
    return mode;
}

QString servicesSummary(int signedIn, bool isEn) {
    return QString::number(signedIn) + (isEn ? QStringLiteral(" of 4") : QStringLiteral(" из 4"));
}

QString formatClock(int seconds) {
    if (seconds < 0) seconds = 0;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace sorvane::onboarding
