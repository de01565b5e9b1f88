#pragma once

#include "core/platform/observable_service.h"

#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace sorvane {

// The state of the appearance step's live preview: a mock player that plays nothing. It lives as
// long as the setup's view, so it survives moving between steps and language changes; nothing of
// it is stored.
class LivePreviewState : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(int trackIndex READ trackIndex NOTIFY changed)
    Q_PROPERTY(bool shuffle READ shuffle NOTIFY changed)
    Q_PROPERTY(int repeatMode READ repeatMode NOTIFY changed)
    Q_PROPERTY(bool collapsed READ collapsed NOTIFY changed)
    Q_PROPERTY(bool lyricsOpen READ lyricsOpen NOTIFY changed)
    Q_PROPERTY(bool hidden READ hidden NOTIFY changed)
    Q_PROPERTY(int lyricsMode READ lyricsMode NOTIFY changed)
    Q_PROPERTY(QPointF offset READ offset NOTIFY changed)
    Q_PROPERTY(QVariantMap track READ track NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)

public:
    static constexpr int kTrackCount = 3;
    static constexpr int kLyricsModeCount = 5;

    explicit LivePreviewState(QObject* parent = nullptr);

    bool playing() const { return m_playing; }
    double progress() const { return m_progress; }
    int trackIndex() const { return m_trackIndex; }
    bool shuffle() const { return m_shuffle; }
    int repeatMode() const { return m_repeatMode; }
    bool collapsed() const { return m_collapsed; }
    bool lyricsOpen() const { return m_lyricsOpen; }
    bool hidden() const { return m_hidden; }
    int lyricsMode() const { return m_lyricsMode; }
    QPointF offset() const { return m_offset; }

    // The shown demo track: title, artist, duration, badgeFormat, lrc, spicyWords, dualMain, dualBack,
    // translation.
    QVariantMap track() const;
    static QVariantList demoTracks();
    // The five lyrics modes (id, title, desc) in the language asked for.
    Q_INVOKABLE static QVariantList lyricsModes(bool isEn);
    Q_INVOKABLE static bool isHighlightWord(const QString& word);
    // The position: progress × duration, clamped and rounded to whole seconds.
    int positionSeconds() const;
    QString positionText() const;
    QString durationText() const;

    Q_INVOKABLE void togglePlaying();
    Q_INVOKABLE void toggleShuffle();
    Q_INVOKABLE void previousTrack();
    Q_INVOKABLE void nextTrack();
    // 0 → 1 → 2 → 0.
    Q_INVOKABLE void cycleRepeat();
    // A press or drag at `x` of a bar `width` wide; clamped to 0..1.
    Q_INVOKABLE void seekAt(double x, double width);
    // The mode badge: the next mode, and the lyrics panel opens.
    Q_INVOKABLE void advanceLyricsMode();
    Q_INVOKABLE void selectLyricsMode(int mode);
    Q_INVOKABLE void toggleCollapsed();
    Q_INVOKABLE void toggleLyricsOpen();
    Q_INVOKABLE void hide();
    Q_INVOKABLE void restore();
    // Unbounded: the card may be dragged partly out of view.
    Q_INVOKABLE void dragBy(double dx, double dy);
    Q_INVOKABLE void resetOffset();

private:
    bool m_playing = true;
    double m_progress = 0.42;
    int m_trackIndex = 0;
    bool m_shuffle = false;
    int m_repeatMode = 0;
    bool m_collapsed = false;
    bool m_lyricsOpen = false;
    bool m_hidden = false;
    int m_lyricsMode = 1;
    QPointF m_offset;
};

}  // namespace sorvane
