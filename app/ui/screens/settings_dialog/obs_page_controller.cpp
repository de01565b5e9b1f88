#include "obs_page_controller.h"

#include "core/appearance/theme_service.h"
#include "core/overlay/obs_widget_service.h"
#include "core/player/audio_player_service.h"
#include "core/settings_window/obs_page_rules.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <cmath>

namespace sorvane {

using namespace settings;

namespace {
bool english() { return ShellLanguage::instance().isEn(); }

QVariantList toList(const QList<ObsOption>& options) {
    QVariantList out;
    for (const ObsOption& o : options)
        out.append(QVariantMap{{QStringLiteral("id"), o.value}, {QStringLiteral("value"), o.value}, {QStringLiteral("label"), o.label},
                               {QStringLiteral("icon"), o.icon}});
    return out;
}
}  // namespace

ObsPageController::ObsPageController(QObject* parent) : QObject(parent), m_player(PlayerBarServices::instance().player()) {
    connect(&ObsWidgetService::instance(), &ObsWidgetService::changed, this, &ObsPageController::changed);
    connect(&ThemeService::instance(), &ThemeService::changed, this, &ObsPageController::changed);
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &ObsPageController::changed);
    if (m_player) {
        connect(m_player, &AudioPlayerService::isPlayingChanged, this, &ObsPageController::changed);
        connect(m_player, &AudioPlayerService::currentTrackChanged, this, &ObsPageController::changed);
    }
}

QObject* ObsPageController::service() const { return &ObsWidgetService::instance(); }
QColor ObsPageController::primary() const { return ThemeService::instance().primaryColor(); }
QColor ObsPageController::buttonColor() const { return ThemeService::instance().customButtonColor().value_or(primary()); }
bool ObsPageController::buttonLabelBlack() const {
    const QColor c = buttonColor().toRgb();
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF()) > 0.5;
}
QVariantList ObsPageController::styles() const { return toList(obsStyleOptions(english())); }
QVariantList ObsPageController::autoHideChoices() const { return toList(obsAutoHideOptions(english())); }
QVariantList ObsPageController::backgrounds() const { return toList(obsBackgroundOptions(english())); }
QString ObsPageController::percent(double value) const { return obsPercent(value); }

QVariantMap ObsPageController::look() const {
    const ObsWidgetSettings& s = ObsWidgetService::instance().settings();
    ObsPreviewInput in{s.style, s.scale, s.opacity, s.bgColor, s.pausedOpacityEnabled, s.pausedOpacity,
                       s.showEqualizer, s.showBadge, s.borderRadius, s.blurAmount, m_player && m_player->isPlaying()};
    const ObsPreviewLook l = obsPreviewLook(in, primary());
    return {{QStringLiteral("background"), l.background}, {QStringLiteral("cardOpacity"), l.cardOpacity},
            {QStringLiteral("scale"), l.scale}, {QStringLiteral("cornerRadius"), l.cornerRadius},
            {QStringLiteral("blur"), l.blur}, {QStringLiteral("maxWidth"), l.maxWidth},
            {QStringLiteral("padX"), l.padX}, {QStringLiteral("padY"), l.padY},
            {QStringLiteral("coverSize"), l.coverSize}, {QStringLiteral("coverRound"), l.coverRound},
            {QStringLiteral("coverRadius"), l.coverRadius}, {QStringLiteral("neon"), l.neon},
            {QStringLiteral("topRow"), l.topRow}, {QStringLiteral("titleSize"), l.titleSize},
            {QStringLiteral("artistSize"), l.artistSize}};
}

QString ObsPageController::previewTitle() const {
    return m_player && m_player->currentTrack() ? m_player->currentTrack()->title : obsSampleTitle();
}
QString ObsPageController::previewArtist() const {
    return m_player && m_player->currentTrack() ? m_player->currentTrack()->artist : obsSampleArtist();
}

QString ObsPageController::copyAddress() const {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(ObsWidgetService::instance().overlayAddress());
    return english() ? QStringLiteral("OBS widget link copied!") : QString::fromUtf8("Ссылка на OBS виджет скопирована!");
}

void ObsPageController::openAddress() const { QDesktopServices::openUrl(QUrl(ObsWidgetService::instance().overlayAddress())); }

}  // namespace sorvane
