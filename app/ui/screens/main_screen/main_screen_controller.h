#pragma once

#include "core/theme/shell_metrics.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QUrl>

namespace sorvane {

// The tab state of MainScreen: the selected tab, the page kept under the Player tab in the narrow
// layout, and the slide-out of the now-playing view when the narrow layout leaves the Player tab.
class MainScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(int lastNonPlayerIndex READ lastNonPlayerIndex NOTIFY changed)
    Q_PROPERTY(bool isClosingPlayer READ isClosingPlayer NOTIFY changed)
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY changed)
    // Whether the now-playing view has been shown (has a state that can slide it out). A signal of its
    // own: it is set while the tab selection is being notified (the view's first showing), and the
    // shared one would notify the selection again from inside that notification.
    Q_PROPERTY(bool nowPlayingHasState READ nowPlayingHasState WRITE setNowPlayingHasState NOTIFY nowPlayingHasStateChanged)
    // Clamped values the layouts show.
    Q_PROPERTY(int selected READ selected NOTIFY changed)
    Q_PROPERTY(int narrowPage READ narrowPage NOTIFY changed)

public:
    static constexpr double kWideMinWidth = shell::kWideMinWidth;
    static constexpr int kDismissFallbackMs = 550;

    explicit MainScreenController(QObject* parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    int lastNonPlayerIndex() const { return m_lastNonPlayerIndex; }
    bool isClosingPlayer() const { return m_isClosingPlayer; }
    bool wide() const { return m_wide; }
    void setWide(bool wide);
    bool nowPlayingHasState() const { return m_nowPlayingHasState; }
    void setNowPlayingHasState(bool has);
    int selected() const;
    int narrowPage() const;

    // The module's view named `name` ("HomeScreen.qml" anywhere under the module); a name outside the
    // view table (ui/shell/view_table.h) or without a file answers an empty address and is reported.
    Q_INVOKABLE static QUrl viewUrl(const QString& name);
    // The views the screen's first frame builds besides itself: the backdrop and the first page.
    static QList<QUrl> firstFrameViewUrls();
    Q_INVOKABLE static bool isWideWidth(double logicalWidth) { return shell::isWideWidth(logicalWidth); }

    // The state of a newly created screen.
    Q_INVOKABLE void reset(int initialIndex);
    Q_INVOKABLE void setIndex(int index);
    Q_INVOKABLE void closePlayer();
    // A back request: answers whether it may leave the screen; on the Player tab it closes the
    // player instead.
    Q_INVOKABLE bool handleBack();
    // The now-playing view finished sliding out after dismissRequested().
    Q_INVOKABLE void dismissFinished();

Q_SIGNALS:
    void changed();
    void nowPlayingHasStateChanged();
    // Ask the now-playing view to slide out, then call dismissFinished().
    void dismissRequested();

private:
    enum class AfterDismiss { None, SelectTarget, ClosePlayer };

    int m_selectedIndex = 0;
    int m_lastNonPlayerIndex = 0;
    bool m_isClosingPlayer = false;
    bool m_wide = true;
    bool m_nowPlayingHasState = false;
    int m_pendingIndex = -1;
    AfterDismiss m_afterDismiss = AfterDismiss::None;
    QTimer m_dismissTimer;
};

}  // namespace sorvane
