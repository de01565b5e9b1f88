/*
 * Turns the player's wave state, the liked tracks and a trending chart into the texts and covers
 * of a banner, and its taps into player calls. Signals from the player, the favorites and the
 * language end in refresh(), which compares a joined snapshot of the shown values with the
 * previous one and emits changed() only on a difference; the getters then read their sources
 * afresh. Starting a wave and resetting its profile run as coroutines, which check after the wait
 * that this object still exists before emitting a notice.
 */
#include "wave_banner_controller.h"

#include "core/localization/app_strings.h"
#include "core/platform/http_client.h"

#include "core/models/track_source.h"
#include "core/storage/favorites_manager.h"
#include "ui/screens/home_screen/browse_services.h"
#include "ui/theme/shell_language.h"

#include <QCoroTask>

#include <algorithm>

namespace sorvane {

namespace {

// The literals are decoded as UTF-8 because the Russian ones are not ASCII. The language is looked
// up on each call, so nothing translated is stored and a language change shows at the next read.
QString pick(const char* ru, const char* en) {
    return ShellLanguage::instance().pick(QString::fromUtf8(ru), QString::fromUtf8(en));
}

}  // namespace

WaveBannerController::WaveBannerController(QObject* parent) : QObject(parent) {
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &WaveBannerController::refresh);
    setPlayer(nullptr);
    setFavorites(nullptr);
}

// The flag is shared with the reset coroutine, which may resume after this object is gone and must
// then not touch it.
WaveBannerController::~WaveBannerController() { *m_alive = false; }

void WaveBannerController::setPlayer(AudioPlayerService* player) {
    // The old connections go first, the favorites one included, since all of them are made again
    // below. Without this a second call would leave refresh() connected twice, or still listening
    // to a replaced player.
    for (const auto& c : m_connections) disconnect(c);
    m_connections.clear();
    // A null player is stored as null, so player() falls back to browsePlayer() at each read; the
    // signals, however, are connected to the player found during this call.
    m_player = player;
    if (AudioPlayerService* p = this->player()) {
        m_connections << connect(p, &AudioPlayerService::changed, this, &WaveBannerController::refresh);
        m_connections << connect(p, &AudioPlayerService::currentTrackChanged, this, &WaveBannerController::refresh);
    }
    m_connections << connect(&favorites(), &FavoritesManager::changed, this, &WaveBannerController::refresh);
    refresh();
}

void WaveBannerController::setFavorites(FavoritesManager* favorites) {
    m_favorites = favorites;
    // Passing the same player again reconnects everything, which moves the changed() connection to
    // the new manager. The member must be assigned before this, because setPlayer() reads it
    // through favorites().
    setPlayer(m_player);
}

AudioPlayerService* WaveBannerController::player() const {
    return m_player ? m_player.data() : browsePlayer();
}

FavoritesManager& WaveBannerController::favorites() const { return m_favorites ? *m_favorites : FavoritesManager::instance(); }

QList<Track> WaveBannerController::liked() const { return favorites().favorites(); }

std::optional<Track> WaveBannerController::seed(const std::optional<Track>& current, const QList<Track>& liked,
                                                const QList<SoundCloudTrack>& trending) {
    if (current) return current;
    if (!liked.isEmpty()) return liked.first();
    if (!trending.isEmpty()) return Track::fromSoundCloud(trending.first());
    return std::nullopt;
}

// Gives up to nine tracks and does not remove duplicates: a current track that is also among the
// first four liked ones appears twice.
QList<Track> WaveBannerController::artworkCandidates(const std::optional<Track>& current, const QList<Track>& liked,
                                                     const QList<SoundCloudTrack>& trending) {
    QList<Track> out;
    if (current) out.append(*current);
    out.append(liked.mid(0, 4));
    for (const SoundCloudTrack& t : trending.mid(0, 4)) out.append(Track::fromSoundCloud(t));
    return out;
}

int WaveBannerController::stripWidthFor(int candidates) {
    const int shown = std::min(candidates, 3);
    // One cover gives 22 + 16 = 38, two give 60, three or more give 82. With no candidates the
    // width is 0, not the bare 16.
    return shown > 0 ? 22 * shown + 16 : 0;
}

std::optional<Track> WaveBannerController::currentSeed() const {
    AudioPlayerService* p = player();
    return seed(p ? p->currentTrack() : std::nullopt, liked(), m_trending);
}

void WaveBannerController::showUnavailable() {
    Q_EMIT notice(pick("Извините, Sorvane Wave недоступен, мы все еще над ним работаем.",
                       "Sorry, Sorvane Wave is currently unavailable. We are still working on it."),
                  kNoticeMs);
}

void WaveBannerController::tapBanner() {
    AudioPlayerService* p = player();
    if (!p) return;
    if (p->isWaveMode()) {
        p->stopMyWave();
        return;
    }
    const std::optional<Track> s = currentSeed();
    if (p->waveEngine() == WaveEngine::sorvane) {
        showUnavailable();
        return;
    }
    startYandexWave(s);
}

void WaveBannerController::tapQuick() {
    AudioPlayerService* p = player();
    if (!p) return;
    const std::optional<Track> s = currentSeed();
    // A running wave stops whatever engine is selected: the own engine's notice must not keep it on.
    if (p->isWaveMode()) {
        p->stopMyWave();
        return;
    }
    if (p->waveEngine() == WaveEngine::sorvane) {
        showUnavailable();
        return;
    }
    startYandexWave(s);
}

QCoro::Task<> WaveBannerController::startYandexWave(std::optional<Track> seed) {
    // Both this object and the player can be destroyed while the coroutine is suspended, so both
    // are held weakly and tested again after the wait.
    QPointer<WaveBannerController> self(this);
    QPointer<AudioPlayerService> p = player();
    if (!p) co_return;
    // Created before the request so that it covers the whole wait; its answer afterwards picks
    // between the network text and the "no tracks" text.
    const NetworkFailureWatch network;
    co_await p->startMyWave(WaveEngine::yandex, std::move(seed));
    // Success is read from the player's own state: if a wave is running now, there is nothing to
    // report.
    if (!self || !p || p->isWaveMode()) co_return;
    Q_EMIT notice(network.failed() ? AppStrings::networkFailure()
                                   : pick("Моя волна не нашла треков. Попробуйте позже.", "My Wave found no tracks. Try again later."),
                  kNoticeMs);
}

void WaveBannerController::chooseEngine(bool own) {
    AudioPlayerService* p = player();
    if (!p) return;
    const WaveEngine engine = own ? WaveEngine::sorvane : WaveEngine::yandex;
    // Choosing the engine already set does nothing, so it neither stops a running wave nor shows a
    // notice.
    if (engine == p->waveEngine()) return;
    // Switching a running wave would restart it with the engine that cannot start here: the wave
    // stops instead and the notice says why.
    if (own && p->isWaveMode()) {
        p->stopMyWave();
        p->setWaveEngine(engine);
        showUnavailable();
        return;
    }
    p->setWaveEngine(engine);
}

void WaveBannerController::toggleSource(int source) {
    if (AudioPlayerService* p = player()) p->toggleWaveSource(static_cast<TrackSource>(source));
}

void WaveBannerController::selectMenuItem(const QString& value) {
    AudioPlayerService* p = player();
    if (!p) return;
    if (value.startsWith(QLatin1String("mode:"))) {
        // Drops the five characters of the prefix: "mode:balanced" passes on "balanced". The rest
        // is handed over unchecked.
        p->configureWave(value.mid(5));
        return;
    }
    if (value != QLatin1String("action:reset")) return;
    // The lambda captures nothing on purpose: its temporary object is gone after this statement,
    // and captures would go with it while the coroutine is still suspended. Parameters are copied
    // into the coroutine frame instead. The raw self pointer may be used only after the alive flag
    // has been tested.
    [](QPointer<AudioPlayerService> player, std::shared_ptr<bool> alive, WaveBannerController* self) -> QCoro::Task<> {
        if (player) co_await player->resetWaveProfile();
        if (!*alive) co_return;
        Q_EMIT self->resetNotice(pick("Вкус волны сброшен к чистому состоянию", "Wave recommendations reset to clean state"),
                                 kResetNoticeMs);
    }(QPointer<AudioPlayerService>(p), m_alive, this);
}

bool WaveBannerController::isSourceSelected(int source) const {
    AudioPlayerService* p = player();
    return p && p->waveSources().contains(static_cast<TrackSource>(source));
}

QString WaveBannerController::sourceName(int source) const {
    return TrackSourceExtension::displayName(static_cast<TrackSource>(source), ShellLanguage::instance().isEn());
}

QVariantList WaveBannerController::trendingTracks() const {
    QVariantList out;
    for (const SoundCloudTrack& t : m_trending) out.append(QVariant::fromValue(t));
    return out;
}

// Values that do not convert to SoundCloudTrack are dropped silently, so the stored chart can be
// shorter than the list passed in.
void WaveBannerController::setTrendingTracks(const QVariantList& tracks) {
    QList<SoundCloudTrack> list;
    for (const QVariant& v : tracks)
        if (v.canConvert<SoundCloudTrack>()) list.append(v.value<SoundCloudTrack>());
    setTrending(list);
}

void WaveBannerController::setTrending(const QList<SoundCloudTrack>& tracks) {
    // An equal chart stops here, so writing the same list again emits nothing.
    if (tracks == m_trending) return;
    m_trending = tracks;
    Q_EMIT trendingChanged();
    // The chart can also supply covers, so the banner is compared again. With a current track and
    // two liked ones the three covers are already taken, and a new chart then emits
    // trendingChanged() but not changed().
    refresh();
}

bool WaveBannerController::waveOn() const {
    AudioPlayerService* p = player();
    return p && p->isWaveMode();
}

bool WaveBannerController::ownEngine() const {
    AudioPlayerService* p = player();
    return p && p->waveEngine() == WaveEngine::sorvane;
}

QString WaveBannerController::waveMode() const {
    AudioPlayerService* p = player();
    // Without a player the mode reads as "balanced" rather than empty.
    return p ? p->waveMode() : QStringLiteral("balanced");
}

QVariantList WaveBannerController::sources() const {
    QVariantList out;
    if (AudioPlayerService* p = player())
        for (TrackSource s : p->waveSources()) out.append(static_cast<int>(s));
    return out;
}

QString WaveBannerController::title() const {
    if (waveOn())
        return ownEngine() ? pick("Моя волна (Sorvane) играет", "Sorvane Wave is playing")
                           : pick("Моя волна (Яндекс) играет", "Yandex Wave is playing");
    return ownEngine() ? pick("Моя волна (Sorvane)", "My Wave (Sorvane)")
                       : pick("Моя волна (Яндекс Музыка)", "My Wave (Yandex Music)");
}

QString WaveBannerController::subtitle() const {
    if (waveOn())
        return ownEngine() ? pick("Подбираем умные треки со всех сервисов", "Picking smart cross-platform tracks for you")
                           : pick("Прямой персональный эфир из Яндекс Музыки", "Streaming official Yandex Music personal stream");
    return ownEngine() ? pick("Умный персональный микс по всем сервисам", "Smart personal mix across all streaming sources")
                       : pick("Официальный умный эфир из Яндекс Музыки", "Endless official stream directly from Yandex Music");
}

QString WaveBannerController::quickTooltip() const {
    if (!waveOn()) return pick("Запустить Мою волну", "Start My Wave");
    return ownEngine() ? pick("Моя волна (Sorvane) включена", "Sorvane Wave is playing")
                       : pick("Моя волна (Яндекс) включена", "Yandex Wave is playing");
}

QStringList WaveBannerController::artworkUrls() const {
    AudioPlayerService* p = player();
    const QList<Track> candidates = artworkCandidates(p ? p->currentTrack() : std::nullopt, liked(), m_trending);
    QStringList out;
    // A candidate without a cover keeps its place in the list, so stripWidth() counts tracks
    // rather than available images.
    for (const Track& t : candidates.mid(0, 3)) out.append(t.highResArtworkUrl());
    return out;
}

// Joins the inputs behind the properties notified by changed(). The title, subtitle and tooltip
// are covered by the wave, engine and language flags they are built from. A new property using
// that signal needs its inputs here too, or its changes go unnoticed. The separator keeps
// neighboring values apart: "1", "2" must not read like "12".
QString WaveBannerController::snapshot() const {
    AudioPlayerService* p = player();
    QStringList parts{QString::number(waveOn()), QString::number(ownEngine()), waveMode(),
                      QString::number(ShellLanguage::instance().isEn()), p && p->currentTrack() ? p->currentTrack()->id : QString()};
    for (const QVariant& s : sources()) parts.append(s.toString());
    parts.append(artworkUrls());
    return parts.join(QLatin1Char('\x1f'));
}

void WaveBannerController::refresh() {
    const QString now = snapshot();
    if (now == m_last) return;
    // Stored before the signal, so a handler that leads back into refresh() compares with the new
    // state and does not emit the same change again. The first call, from the constructor, always
    // differs from the empty initial value.
    m_last = now;
    Q_EMIT changed();
}

}  // namespace sorvane
