/*
 * Keeps the tab selection as a small state machine over indexes 0 to 3, where 3 is the Player tab.
 * Most changes apply at once, but leaving the Player tab in the narrow layout with a shown player
 * takes two steps. First the follow-up is stored in m_afterDismiss and dismissRequested() is
 * emitted, then dismissFinished() carries it out.
 */
#include "main_screen_controller.h"

#include "ui/shell/view_table.h"

#include <algorithm>

namespace sorvane {

MainScreenController::MainScreenController(QObject* parent) : QObject(parent) {
    m_dismissTimer.setSingleShot(true);
    m_dismissTimer.setInterval(kDismissFallbackMs);
    // The slide-out may never report its end; the tab changes after 550 ms at the latest.
    connect(&m_dismissTimer, &QTimer::timeout, this, [this] {
        if (m_isClosingPlayer && m_afterDismiss == AfterDismiss::SelectTarget) dismissFinished();
    });
}

QUrl MainScreenController::viewUrl(const QString& name) { return tableViewUrl(name); }

QList<QUrl> MainScreenController::firstFrameViewUrls() {
    QList<QUrl> urls;
    for (const char* name : {"AmbientAuraBackground", "HomeScreen"})
        if (QUrl url = viewUrl(QString::fromLatin1(name)); !url.isEmpty()) urls.append(url);
    return urls;
}

void MainScreenController::reset(int initialIndex) {
    m_dismissTimer.stop();
    m_afterDismiss = AfterDismiss::None;
    m_selectedIndex = initialIndex;
    // The page under the player must be 0 to 2: a start at 3 gives 0, a start at 7 gives 2.
    m_lastNonPlayerIndex = initialIndex != 3 ? std::clamp(initialIndex, 0, 2) : 0;
    m_isClosingPlayer = false;
    Q_EMIT changed();
}

void MainScreenController::setWide(bool wide) {
    if (wide == m_wide) return;
    m_wide = wide;
    Q_EMIT changed();
}

void MainScreenController::setNowPlayingHasState(bool has) {
    if (has == m_nowPlayingHasState) return;
    m_nowPlayingHasState = has;
    Q_EMIT nowPlayingHasStateChanged();
}

// m_selectedIndex keeps the raw value it was given, so 5 reads as 3 here and -1 as 0.
int MainScreenController::selected() const { return std::clamp(m_selectedIndex, 0, 3); }

int MainScreenController::narrowPage() const {
    const int s = selected();
    return std::clamp(s == 3 ? m_lastNonPlayerIndex : s, 0, 2);
}

void MainScreenController::setIndex(int index) {
    if (index == m_selectedIndex) return;
    if (m_wide || m_selectedIndex != 3 || index == 3) {
        // Remembers the page to return to: going from 1 to 3 stores 1, which closePlayer() later
        // selects.
        if (index == 3 && m_selectedIndex != 3) m_lastNonPlayerIndex = std::clamp(m_selectedIndex, 0, 2);
        m_selectedIndex = index;
        m_isClosingPlayer = false;
        m_dismissTimer.stop();
        m_afterDismiss = AfterDismiss::None;
        Q_EMIT changed();
        return;
    }
    // Narrow layout leaving the Player tab: the target page shows under the sliding view at once.
    if (!m_nowPlayingHasState) {
        m_isClosingPlayer = false;
        m_selectedIndex = index;
        Q_EMIT changed();
        return;
    }
    // m_selectedIndex stays 3 during the slide. Leaving for tab 1 sets the page under it to 1, so
    // narrowPage() is already 1 while selected() is still 3.
    m_isClosingPlayer = true;
    m_lastNonPlayerIndex = std::clamp(index, 0, 2);
    m_pendingIndex = index;
    m_afterDismiss = AfterDismiss::SelectTarget;
    Q_EMIT changed();
    // Started before the signal, so that a view answering with dismissFinished() straight from its
    // handler also stops the timer.
    m_dismissTimer.start();
    Q_EMIT dismissRequested();
}

void MainScreenController::dismissFinished() {
    const AfterDismiss after = m_afterDismiss;
    // Cleared before acting: if both the view and the timer report the end, the second finds None
    // and changes nothing.
    m_afterDismiss = AfterDismiss::None;
    m_dismissTimer.stop();
    if (after == AfterDismiss::SelectTarget) {
        m_isClosingPlayer = false;
        m_selectedIndex = m_pendingIndex;
        Q_EMIT changed();
    } else if (after == AfterDismiss::ClosePlayer) {
        closePlayer();
    }
}

void MainScreenController::closePlayer() {
    m_dismissTimer.stop();
    m_afterDismiss = AfterDismiss::None;
    m_isClosingPlayer = false;
    m_selectedIndex = std::clamp(m_lastNonPlayerIndex, 0, 2);
    Q_EMIT changed();
}

bool MainScreenController::handleBack() {
    if (selected() != 3) return true;
    if (!m_wide && m_nowPlayingHasState) {
        m_isClosingPlayer = true;
        m_afterDismiss = AfterDismiss::ClosePlayer;
        Q_EMIT changed();
        Q_EMIT dismissRequested();
    } else {
        closePlayer();
    }
    return false;
}

}  // namespace sorvane
