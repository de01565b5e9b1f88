#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace sorvane::settings {

// The settings window's pages, in the order the window walks them.
enum class Section {
    network,
    accounts,
    plugins,
    sorvane,
    player,
    performance,
    obs,
    appearance,
    language,
    glyph,
    customTheme,
    background,
    font,
    youtube,
    soundcloud,
    spotify,
    yandex,
    storage,
    localFiles,
};
inline constexpr int kSectionCount = 19;

QList<Section> allSections();
// The member's name ("customTheme"), the form views and navigation requests name a page by.
QString sectionKey(Section section);
std::optional<Section> sectionFromKey(const QString& key);

QString sectionLabel(Section section, bool english);
QString sectionDescription(Section section, bool english);
// The page's own glyph (a file under the settings icons); the network and language pages share one.
QString sectionGlyph(Section section);
// The service badge the rail shows in place of the glyph ("sorvane", "youtube", "soundCloud",
// "spotify", "yandex", "local"), empty for the other pages.
QString sectionBadgeSource(Section section);

enum class RailGroup { none, general, appearance, services };
struct RailGroupEntry {
    RailGroup group = RailGroup::none;
    QString caption;
    QList<Section> sections;
};
// Whether the rail lists the page: never the glyph page, nor, when narrow, the performance and
// OBS pages; the plug-in and language pages belong to no group (the search reaches those three).
// The accounts page heads the services and the local-music page follows the storage page: no
// search result leads to them.
bool isListed(Section section, bool narrow);
// The rail's three groups with their captions, each with its listed pages.
QList<RailGroupEntry> railGroups(bool narrow, bool english);

// The wide layout heads every page with its label and description except the storage page.
bool hasFrameHeader(Section section);
// Opening these pages from the rail reads the stream cache's figures again.
bool reloadsCacheFigures(Section section);

}  // namespace sorvane::settings
