/*
 * Answers questions about the settings pages from one constant table, kSections, which holds a row
 * for each Section value. Lookups by page go through info(), which uses the enum value as the row
 * number, while the page list and the lookup by key walk the rows in order. isListed() decides
 * which pages the rail may show, and railGroups() filters through it before sorting them into
 * three captioned groups. The table never changes at run time, so adding or moving a page means
 * editing the enum and the table together.
 */
#include "settings_sections.h"

#include "core/server_api/sorvane_api_config.h"

#include <QUrl>

namespace sorvane::settings {

namespace {

// A page's row. The texts are C strings turned into QString at each call: labels and descriptions
// hold Cyrillic and are read as UTF-8, while key, glyph and badge are read as Latin-1 and so have
// to stay ASCII.
struct SectionInfo {
    // Has to match the row's position, because info() finds a row by position while allSections(),
    // sectionFromKey() and railGroups() take the page from this field.
    Section section;
    // Has to be unique, since sectionFromKey() stops at the first match.
    const char* key;
    const char* labelEn;
    const char* labelRu;
    const char* descriptionEn;
    const char* descriptionRu;
    const char* glyph;
    // Empty rather than null when the page has no badge. Its spelling can differ from the key:
    // "soundcloud" has the badge "soundCloud", and "localFiles" has "local".
    const char* badge;
    // The value none keeps a page out of the rail. For a general page this only makes it eligible;
    // its place comes from the list in railGroups().
    RailGroup group;
};

// The "sorvane" page's descriptions end with the product's default API host, added at use.
const SectionInfo kSections[kSectionCount] = {
    {Section::network, "network", "Network & VPN", "Сеть и VPN", "VPN, proxy, and zapret routing bypass",
     "VPN, прокси и zapret для выбранных сервисов", "globe", "", RailGroup::general},
    {Section::accounts, "accounts", "Accounts & Services", "Аккаунты и сервисы",
     "Connect Yandex Music, Spotify, and SoundCloud", "Подключение Яндекс Музыки, Spotify и SoundCloud", "accounts", "",
     RailGroup::services},
    {Section::plugins, "plugins", "Plugins & Mods", "Плагины и моды", "Manage extensions and check compatibility",
     "Управление дополнениями и проверка совместимости", "puzzle", "", RailGroup::none},
    {Section::sorvane, "sorvane", "Sorvane", "Sorvane", "Sorvane account, cloud sync, and ",
     "Аккаунт Sorvane, облачные плейлисты и сервер ", "cloud", "sorvane", RailGroup::services},
    {Section::player, "player", "Player", "Плеер", "Player layout, synchronized lyrics, and queue behavior",
     "Внешний вид плеера, караоке и поведение очереди", "player", "", RailGroup::appearance},
    {Section::performance, "performance", "Performance", "Производительность",
     "Animation throttling on blur, effects, and frame rate", "Оптимизация анимаций, фоновой нагрузки, эффектов и кэша",
     "speedometer", "", RailGroup::general},
    {Section::obs, "obs", "OBS Streaming", "OBS Стриминг", "Local HTTP overlay widget for OBS Studio broadcasting",
     "Локальный оверлей текущего трека для OBS Studio", "broadcast", "", RailGroup::general},
    {Section::appearance, "appearance", "Appearance", "Интерфейс", "Color theme, UI scale, and button accent colors",
     "Цветовая тема интерфейса и акцентный цвет", "palette", "", RailGroup::appearance},
    {Section::language, "language", "Language", "Язык", "Interface language (Russian / English)",
     "Выбор языка интерфейса (Русский / Английский)", "globe", "", RailGroup::none},
    {Section::glyph, "glyph", "Nothing Glyph", "Nothing Glyph", "Glyph LEDs sync, matrix effects, and pulse",
     "Подсветка Glyph, прогресс трека C1, пульсация и матричный дисплей", "bulb_fill", "", RailGroup::appearance},
    {Section::customTheme, "customTheme", "Custom Themes", "Кастомные темы",
     "Create custom themes, particle effects, and .sorvth export",
     "Создание тем, эффекты частиц (дождь/снег), .cur курсор, обложки и GIF", "brush", "", RailGroup::appearance},
    {Section::background, "background", "Background", "Фон", "Backdrop style behind player and track artwork",
     "Что показывать позади интерфейса", "image", "", RailGroup::appearance},
    {Section::font, "font", "Typography & Font", "Шрифт", "Typography, font scale, and heading weights",
     "Шрифт, размер текста и начертание заголовков", "type", "", RailGroup::appearance},
    {Section::youtube, "youtube", "YouTube", "YouTube", "Session cookies for fallback InnerTube audio",
     "Куки для резервного источника аудио", "play_box", "youtube", RailGroup::services},
    {Section::soundcloud, "soundcloud", "SoundCloud", "SoundCloud", "SoundCloud account, liked tracks, and streams",
     "Аккаунт, лайки, стримы и плейлисты SoundCloud", "cloud_wave", "soundCloud", RailGroup::services},
    {Section::spotify, "spotify", "Spotify", "Spotify", "Account, catalog, playlists, and synced lyrics",
     "Аккаунт, каталог, плейлисты и тексты Spotify", "signal", "spotify", RailGroup::services},
    {Section::yandex, "yandex", "Yandex Music", "Яндекс Музыка", "Account, playlists, and HQ direct audio streams",
     "Аккаунт, плейлисты и прямые потоки Яндекс Музыки", "note", "yandex", RailGroup::services},
    {Section::storage, "storage", "Storage & Cache", "Хранилище", "Offline tracks, audio stream cache, and disk space",
     "Загруженные треки и занятое место", "storage", "", RailGroup::general},
    {Section::localFiles, "localFiles", "Local Music", "Локальная музыка", "Manage local music folders and scan PC tracks",
     "Управление папками музыки на ПК и сканирование файлов", "folder", "local", RailGroup::general},
};

// The index is not checked, so the value must be a declared member. Section::player is 4 and reads
// the fifth row. A new page needs an enum member, a row at the same position and a larger
// kSectionCount; a row left out would shift the pages after it and leave null texts in the last
// one.
const SectionInfo& info(Section section) { return kSections[static_cast<int>(section)]; }

// The host name of the product's default API server, without a port or scheme.
QString defaultApiHostName() {
    const QString host = SorvaneApiConfig::defaultDirectHost();
    // QUrl recognises a host only behind a scheme, so one is put in front just for parsing;
    // "host:8443" then gives "host".
    const QUrl url(QStringLiteral("https://") + host);
    // When parsing finds no host, the configured text is shown unchanged, so the description does
    // not end in the middle of its sentence.
    return url.host().isEmpty() ? host : url.host();
}

}  // namespace

QList<Section> allSections() {
    QList<Section> out;
    for (const SectionInfo& s : kSections) out.append(s.section);
    return out;
}

QString sectionKey(Section section) { return QString::fromLatin1(info(section).key); }

// The reverse of sectionKey(). The comparison is exact, including case: "customTheme" finds its
// page, "customtheme" gives nullopt, and so does an empty key.
std::optional<Section> sectionFromKey(const QString& key) {
    for (const SectionInfo& s : kSections)
        if (key == QLatin1String(s.key)) return s.section;
    return std::nullopt;
}

QString sectionLabel(Section section, bool english) {
    return QString::fromUtf8(english ? info(section).labelEn : info(section).labelRu);
}

QString sectionDescription(Section section, bool english) {
    QString text = QString::fromUtf8(english ? info(section).descriptionEn : info(section).descriptionRu);
    // Both languages' texts in this row end with a space, so the host can be appended directly.
    // Trimming the table text would glue the two together.
    if (section == Section::sorvane) text += defaultApiHostName();
    return text;
}

QString sectionGlyph(Section section) { return QString::fromLatin1(info(section).glyph); }
QString sectionBadgeSource(Section section) { return QString::fromLatin1(info(section).badge); }

bool isListed(Section section, bool narrow) {
    // This page's row carries the appearance group, so the group test below would list it without
    // this line.
    if (section == Section::glyph) return false;
    if (narrow && (section == Section::obs || section == Section::performance)) return false;
    return info(section).group != RailGroup::none;
}

QList<RailGroupEntry> railGroups(bool narrow, bool english) {
    // Adding a row with the general group is not enough to show it: the page also has to be named
    // in the list below. A wide window gets all five of these pages, a narrow one only network,
    // storage and localFiles.
    RailGroupEntry general{RailGroup::general, english ? QStringLiteral("General") : QStringLiteral("Основные"), {}};
    // The general group keeps its own order, not the pages' one.
    for (Section s : {Section::performance, Section::network, Section::storage, Section::localFiles, Section::obs})
        if (isListed(s, narrow)) general.sections.append(s);
    RailGroupEntry appearance{RailGroup::appearance,
                              english ? QStringLiteral("Appearance") : QStringLiteral("Оформление"), {}};
    RailGroupEntry services{RailGroup::services, english ? QStringLiteral("Services") : QStringLiteral("Сервисы"), {}};
    // One pass fills both remaining groups, so their pages follow the table: services run
    // accounts, sorvane, youtube, soundcloud, spotify, yandex. General pages pass isListed() here
    // too but match neither test, so they are not added twice.
    for (const SectionInfo& s : kSections) {
        if (!isListed(s.section, narrow)) continue;
        if (s.group == RailGroup::appearance) appearance.sections.append(s.section);
        if (s.group == RailGroup::services) services.sections.append(s.section);
    }
    return {general, appearance, services};
}

bool hasFrameHeader(Section section) { return section != Section::storage; }

bool reloadsCacheFigures(Section section) {
    return section == Section::storage || section == Section::yandex || section == Section::performance;
}

}  // namespace sorvane::settings
