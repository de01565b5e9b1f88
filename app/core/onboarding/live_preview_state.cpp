#include "live_preview_state.h"

#include "core/onboarding/onboarding_texts.h"

#include <algorithm>
#include <cmath>

namespace sorvane {
namespace {

QVariantMap demoTrack(const char* title, const char* artist, int duration, const char* badge, QStringList lrc,
                      QStringList spicyWords, const char* dualMain, const char* dualBack, const char* translation) {
    return {
        {QStringLiteral("title"), QString::fromUtf8(title)},
        {QStringLiteral("artist"), QString::fromUtf8(artist)},
        {QStringLiteral("duration"), duration},
        {QStringLiteral("badgeFormat"), QString::fromUtf8(badge)},
        {QStringLiteral("lrc"), lrc},
        {QStringLiteral("spicyWords"), spicyWords},
        {QStringLiteral("dualMain"), QString::fromUtf8(dualMain)},
        {QStringLiteral("dualBack"), QString::fromUtf8(dualBack)},
        {QStringLiteral("translation"), QString::fromUtf8(translation)},
    };
}

QStringList words(const char* first, const char* second) {
    QStringList list = QString::fromUtf8(first).split(QLatin1Char(' '));
    list << QStringLiteral("•");
    list << QString::fromUtf8(second).split(QLatin1Char(' '));
    return list;
}

int wrap(int value, int count) { return ((value % count) + count) % count; }

}  // namespace

LivePreviewState::LivePreviewState(QObject* parent) : ObservableService(parent) {}

QVariantList LivePreviewState::demoTracks() {
    static const QVariantList tracks = {
        demoTrack("Neon Tides", "Lumen Vale • Night Harbour", 243, "FLAC 24-bit 96kHz",
                  {QStringLiteral("City lights are fading slow"), QStringLiteral("We ride the neon tide tonight"),
                   QStringLiteral("Every wave a silver glow"), QStringLiteral("Hold on, we're almost home")},
                  words("We ride the neon tide tonight", "every wave a silver glow"),
                  "We ride the neon tide tonight", "(neon tide, neon tide)",
                  "Мы мчимся по неоновой волне этой ночью / каждая волна — серебряный свет"),
        demoTrack("Paper Satellites", "Orla Finch • feat. Kite Dawn", 230, "HQ 320 kbps",
                  {QStringLiteral("Morning breaks on empty streets"), QStringLiteral("Paper satellites fall down"),
                   QStringLiteral("Catch them with me"), QStringLiteral("Before the sky turns grey")},
                  words("Paper satellites fall down", "catch them with me"), "Paper satellites fall down",
                  "(fall down, fall down)", "Бумажные спутники падают вниз / лови их вместе со мной"),
        demoTrack("Amber Static", "The Quiet Arcade • Lowlight", 257, "FLAC 16-bit 44.1kHz",
                  {QStringLiteral("Dust is dancing in the light"), QStringLiteral("Amber static on the radio"),
                   QStringLiteral("Singing softly through the night"), QStringLiteral("Turn it up and let it go")},
                  words("Amber static on the radio", "singing softly through the night"),
                  "Amber static on the radio", "(on the radio)",
                  "Янтарные помехи в радиоэфире / тихо поют сквозь ночь"),
    };
    return tracks;
}

bool LivePreviewState::isHighlightWord(const QString& word) {
    static const QStringList highlights = {QStringLiteral("neon"), QStringLiteral("glow"), QStringLiteral("satellites"),
                                           QStringLiteral("Amber"), QStringLiteral("static")};
    return highlights.contains(word);
}

QVariantList LivePreviewState::lyricsModes(bool isEn) {
    auto mode = [isEn](const char* id, const char* titleEn, const char* titleRu, const char* descEn, const char* descRu) {
        return QVariantMap{{QStringLiteral("id"), QString::fromUtf8(id)},
                           {QStringLiteral("title"), QString::fromUtf8(isEn ? titleEn : titleRu)},
                           {QStringLiteral("desc"), QString::fromUtf8(isEn ? descEn : descRu)}};
    };
    return {
        mode("lrc", "LRC (Synced)", "LRC (Синхро)",
             "Highlights full line in sync with playback. Standard format supported by Spotify/Yandex.",
             "Построчная подсветка: строка целиком подсвечивается в такт песне. Стандарт для Spotify и Яндекс."),
        mode("spicy", "Spicy (Word-by-word)", "Караоке Spicy (Пословный)",
             "Smooth per-word syllable neon glow matching singer articulation. Apple Music style.",
             "Пословное караоке: каждое отдельное слово зажигается плавной неоновой волной точно в момент произношения."),
        mode("static", "Static Text", "Статический текст",
             "Full readable lyrics text without timestamps. Ideal when synced timings are unavailable.",
             "Обычный текст песни для чтения без синхронизации по времени. Удобно, когда нет таймингов."),
        mode("dual", "Dual Vocals", "Раздельный вокал (Dual)",
             "Separates main vocalist and backing/guest vocalists on opposite sides with independent timing.",
             "Раздельный вокал: партии основного исполнителя и бэк-вокала разнесены по разным краям экрана."),
        mode("trans", "Translation", "Синхронный перевод",
             "Displays parallel translated lines beneath original verses in real time.",
             "Синхронный перевод: русский перевод выводится параллельно прямо под строками оригинального куплета."),
    };
}

QVariantMap LivePreviewState::track() const { return demoTracks().at(wrap(m_trackIndex, kTrackCount)).toMap(); }

int LivePreviewState::positionSeconds() const {
    const int duration = track().value(QStringLiteral("duration")).toInt();
    return static_cast<int>(std::lround(std::clamp(m_progress * duration, 0.0, static_cast<double>(duration))));
}

QString LivePreviewState::positionText() const { return onboarding::formatClock(positionSeconds()); }
QString LivePreviewState::durationText() const {
    return onboarding::formatClock(track().value(QStringLiteral("duration")).toInt());
}

void LivePreviewState::togglePlaying() { m_playing = !m_playing; Q_EMIT changed(); }
void LivePreviewState::toggleShuffle() { m_shuffle = !m_shuffle; Q_EMIT changed(); }

void LivePreviewState::previousTrack() {
    m_trackIndex = wrap(m_trackIndex - 1, kTrackCount);
    m_progress = 0;
    Q_EMIT changed();
}

void LivePreviewState::nextTrack() {
    m_trackIndex = wrap(m_trackIndex + 1, kTrackCount);
    m_progress = 0;
    Q_EMIT changed();
}

void LivePreviewState::cycleRepeat() { m_repeatMode = (m_repeatMode + 1) % 3; Q_EMIT changed(); }

void LivePreviewState::seekAt(double x, double width) {
    if (!(width > 0)) return;
    m_progress = std::clamp(x / width, 0.0, 1.0);
    Q_EMIT changed();
}

void LivePreviewState::advanceLyricsMode() {
    m_lyricsMode = (m_lyricsMode + 1) % kLyricsModeCount;
    m_lyricsOpen = true;
    Q_EMIT changed();
}

void LivePreviewState::selectLyricsMode(int mode) {
    if (mode < 0 || mode >= kLyricsModeCount) return;
    m_lyricsMode = mode;
    Q_EMIT changed();
}

void LivePreviewState::toggleCollapsed() { m_collapsed = !m_collapsed; Q_EMIT changed(); }
void LivePreviewState::toggleLyricsOpen() { m_lyricsOpen = !m_lyricsOpen; Q_EMIT changed(); }
void LivePreviewState::hide() { m_hidden = true; Q_EMIT changed(); }
void LivePreviewState::restore() { m_hidden = false; Q_EMIT changed(); }

void LivePreviewState::dragBy(double dx, double dy) {
    m_offset += QPointF(dx, dy);
    Q_EMIT changed();
}

void LivePreviewState::resetOffset() { m_offset = {}; Q_EMIT changed(); }

}  // namespace sorvane
