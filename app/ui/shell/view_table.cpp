#include "view_table.h"

#include "core/settings_window/settings_pages.h"

#include <QDebug>
#include <QDirIterator>
#include <QHash>
#include <QSet>

namespace sorvane {
namespace {

// Adding a view the shell loads by name is adding it here.
constexpr const char* kShellViews[] = {
    // main screen and its pages
    "AmbientAuraBackground",
    "MainScreenFallbackBackdrop",
    "HomeScreen",
    "SearchScreen",
    "LibraryScreen",
    "SorvaneNowPlayingCard",
    "ArtistScreen",
    "PlaylistScreen",
    // dialogs and sheets
    "SignInDialogHost",
    "SorvaneAuthDialog",
    "SorvaneEditProfileDialog",
    "CommunityPage",
    "UserProfileDialog",
    "JamRoomDialog",
    "SettingsWindow",
    "LyricsSettingsSheet",
    "CreateSorvanePlaylistDialog",
    "AddToSorvanePlaylistDialog",
    "PlaylistNotice",
    "PlatformSwitcherDialog",
    "QueueSheet",
    "SpeedSheet",
    "EqualizerSheet",
    "CommentsSheet",
    "DownloadQueueSheet",
    "WaveTuneMenu",
    "ThemeCreatorDialog",
    "ThemeWorkshopDialog",
    "ThemePublishDialog",
    // the theme previews: the main screen drawn off screen under another theme
    "ThemePreviewPage",
    "MainScreen",
    // parts of views loaded at their first use
    "HomeSectionRow",
    "HomeEmptyState",
    "LazyScrollBarView",
    "LyricsView",
    "ClickableArtistsText",
    "SourceServiceIcon",
    "JamPlayerButton",
    "JamStatusOverlay",
    "PlayerBarWideRow",
    "PlayerBarNarrowRow",
    "RoundedImageMask",
    "LazyGlowView",
    "SoftGlowView",
    "ShellShadowView",
    "SoftShadowView",
    "LazyToolTipView",
    "AuraArtworkLayer",
    "AuraGradientLayer",
    "GlassBlurLayer",
    "DownloadFlightView",
    "AuraCustomMediaLayer",
};

}  // namespace

const QStringList& viewTable() {
    static const QStringList table = [] {
        QStringList names;
        for (const char* name : kShellViews) names << QString::fromLatin1(name);
        for (const settings::PageEntry& page : settings::pageTable())
            if (page.view && !names.contains(QLatin1String(page.view))) names << QString::fromLatin1(page.view);
        return names;
    }();
    return table;
}

bool isTableView(const QString& name) {
    static const QSet<QString> names(viewTable().cbegin(), viewTable().cend());
    return names.contains(name);
}

QUrl tableViewUrl(const QString& name) {
    // One walk over the module's files for every name: the views are looked up by the dozen as the
    // screen is built, and each walk lists the whole module.
    static const QHash<QString, QUrl> views = [] {
        QHash<QString, QUrl> found;
        QDirIterator it(QStringLiteral(":/qt/qml/Sorvane"), QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString file = it.fileName();
            if (!file.endsWith(QLatin1String(".qml"))) continue;
            // The first one the walk meets stands, as before.
            const QString view = file.chopped(4);
            if (!found.contains(view)) found.insert(view, QUrl(QStringLiteral("qrc") + path));
        }
        return found;
    }();
    if (name.isEmpty()) return {};
    if (!isTableView(name)) {
        qWarning().noquote() << QStringLiteral("[Views] %1 is not in the view table").arg(name);
        return {};
    }
    const QUrl url = views.value(name);
    if (url.isEmpty()) qWarning().noquote() << QStringLiteral("[Views] %1 has no component in the module").arg(name);
    return url;
}

}  // namespace sorvane
