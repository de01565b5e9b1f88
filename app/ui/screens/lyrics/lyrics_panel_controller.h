#pragma once

#include "core/lyrics/models/lyrics_document.h"
#include "core/lyrics_view/lyrics_view_rules.h"
#include "ui/widgets/frame_ticker/frame_ticker.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <functional>
#include <memory>

namespace sorvane {

class AudioPlayerService;
class LyricsService;

// The lyrics panel's state between the services and its rows: the smooth position (advanced once per
// frame of the window while lyrics play), the sounding lines and the followed one, and following
// paused by drags. Rows (KaraokeLineItem) read it; the view only places them and scrolls.
class LyricsPanelController : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged)
    Q_PROPERTY(QObject* lyricsService READ lyricsServiceObject WRITE setLyricsServiceObject NOTIFY lyricsServiceChanged)
    Q_PROPERTY(int state READ panelState NOTIFY stateChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY documentChanged)
    Q_PROPERTY(bool synced READ synced NOTIFY documentChanged)
    Q_PROPERTY(bool wordLevel READ wordLevel NOTIFY documentChanged)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY activeChanged)
    Q_PROPERTY(bool userScrolling READ userScrolling NOTIFY userScrollingChanged)
    Q_PROPERTY(bool reducedMotion READ reducedMotion CONSTANT)
    Q_PROPERTY(bool splitDualVocals READ splitDualVocals NOTIFY styleChanged)
    // Interface scale × font scale × lyrics scale, for the painted lines.
    Q_PROPERTY(double textScale READ textScale NOTIFY styleChanged)
    // The lyrics scale alone, for text items (the window's text scale covers the rest).
    Q_PROPERTY(double lyricsScale READ lyricsScale NOTIFY styleChanged)
    Q_PROPERTY(QString lyricsFontFamily READ lyricsFontFamily NOTIFY styleChanged)
    Q_PROPERTY(QString interfaceFontFamily READ interfaceFontFamily NOTIFY styleChanged)
    Q_PROPERTY(double lineFontSize READ lineFontSize CONSTANT)
    Q_PROPERTY(double translationFontSize READ translationFontSize CONSTANT)
    Q_PROPERTY(double activeScale READ activeScale CONSTANT)
    Q_PROPERTY(double sideInset READ sideInset CONSTANT)
    Q_PROPERTY(double placeholderBarHeight READ placeholderBarHeight CONSTANT)
    Q_PROPERTY(bool showsStaticBadge READ showsStaticBadge CONSTANT)

public:
    enum PanelState { Loading, Empty, Lines };
    Q_ENUM(PanelState)

    explicit LyricsPanelController(QQuickItem* parent = nullptr);
    ~LyricsPanelController() override;

    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    QObject* lyricsServiceObject() const;
    void setLyricsServiceObject(QObject* service);
    int panelState() const { return m_state; }
    int lineCount() const { return int(m_doc.lines.size()); }
    bool synced() const { return m_hasDoc && m_doc.isSynced; }
    bool wordLevel() const { return m_hasDoc && m_doc.wordLevel; }
    int activeIndex() const { return m_activeIndex; }
    bool userScrolling() const { return m_follow && m_follow->userScrolling(); }
    bool reducedMotion() const { return m_reducedMotion; }
    bool splitDualVocals() const;
    double textScale() const;
    double lyricsScale() const;
    QString lyricsFontFamily() const;
    QString interfaceFontFamily() const;
    const LyricsPanelMetrics& metrics() const { return LyricsPanelMetrics::of(m_compact); }
    double lineFontSize() const { return metrics().lineFontSize; }
    double translationFontSize() const { return metrics().translationFontSize; }
    double activeScale() const { return metrics().activeScale; }
    double sideInset() const { return metrics().sideInset; }
    double placeholderBarHeight() const { return metrics().placeholderBarHeight; }
    bool showsStaticBadge() const { return metrics().showsStaticBadge; }

    const ParsedLyrics& document() const { return m_doc; }
    qint64 positionMs() const { return m_positionMs; }
    double playbackRate() const;
    bool isLineActive(int index) const { return synced() && m_active.contains(index); }

    Q_INVOKABLE double layoutScale(double w, double h) const { return metrics().layoutScale(w, h); }
    Q_INVOKABLE double verticalInset(double h) const { return metrics().verticalInset(h); }
    Q_INVOKABLE bool isActive(int index) const { return isLineActive(index); }
    Q_INVOKABLE double rowOpacity(int index) const;
    Q_INVOKABLE bool isBacking(int index) const;
    Q_INVOKABLE bool isRightAligned(int index) const;
    Q_INVOKABLE QString translation(int index) const;
    // A drag moved the list.
    Q_INVOKABLE void userDragged();
    // A tap on a row: seek there (synced documents only).
    Q_INVOKABLE void tapLine(int index);
    Q_INVOKABLE double estimatedOffset(int index, double viewportHeight, double maxExtent) const {
        return m_follow->estimatedOffset(index, viewportHeight, maxExtent);
    }
    Q_INVOKABLE double followFraction() const { return metrics().followFraction; }
    Q_INVOKABLE void importFromFile();
    Q_INVOKABLE void searchAgain();

    // For tests and the benchmark: the player and the service by hand, and the ticker's time.
    void setServices(LyricsService* lyrics, AudioPlayerService* player);
    // Without a player (screenshots, the benchmark): the player's report by hand.
    void setPlayback(qint64 positionUs, bool running, double speed);
    void setElapsedSource(std::function<qint64()> elapsedUs) { m_elapsedUs = std::move(elapsedUs); }
    // One frame: the ticker's time is read and everything recomputed.
    void frame();
    // Time spent in frame() and the rows' painting (for the benchmark); rows paint during the scene
    // graph's sync, which may run on the render thread while the UI thread waits.
    static std::atomic<qint64>& busyNs();
    // Lines painted (whole or in part), for the benchmark and the tests.
    static std::atomic<qint64>& paintedLines();

Q_SIGNALS:
    void compactChanged();
    void documentChanged();
    void lyricsServiceChanged();
    void stateChanged();
    void activeChanged();
    void userScrollingChanged();
    void styleChanged();
    // Each frame while the position moves; active rows repaint.
    void positionAdvanced();
    // The list should bring `index` to the follow fraction.
    void scrollRequested(int index, bool animate);
    // A file was imported (the settings sheet closes).
    void imported();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void componentComplete() override;

private:
    void attach();
    void readDocument();
    void playerChanged();
    void applyReport(qint64 positionUs, bool running, double speed);
    void recompute();
    // The ticker runs while the clock moves and the panel is on screen.
    void updateTicker();

    bool m_compact = false;
    QPointer<LyricsService> m_lyrics;
    QPointer<AudioPlayerService> m_player;
    bool m_servicesByHand = false;
    bool m_hasDoc = false;
    const void* m_docIdentity = nullptr;
    ParsedLyrics m_doc;
    int m_state = Empty;
    LyricsPlaybackClock m_clock;
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_elapsedUs;
    qint64 m_positionMs = 0;
    QList<int> m_active;
    int m_activeIndex = -1;
    bool m_reducedMotion = false;
    std::unique_ptr<LyricsFollow> m_follow;
    QList<QMetaObject::Connection> m_connections;
    FrameTicker m_ticker;
};

}  // namespace sorvane
