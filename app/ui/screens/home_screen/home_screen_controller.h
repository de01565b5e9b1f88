#pragma once

#include "core/web_clients/soundcloud_api.h"
#include "core/models/soundcloud_track.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

class HomeRecommendationsService;

// The home screen's state: the trending chart it asks for once, and the recommendation sections of
// the home recommendation service, in the current language. The screen stores nothing itself.
class HomeScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList trendingTracks READ trendingTracks NOTIFY trendingChanged)
    // {id, title, subtitle, icon, tracks} in the service's order.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    // "sections", "empty" or "loading".
    Q_PROPERTY(QString bodyState READ bodyState NOTIFY changed)

public:
    static constexpr int kTrendingLimit = 30;
    struct Sources {
        std::function<HomeRecommendationsService*()> recommendations;
        std::function<std::optional<SoundCloudApi>()> soundCloud;
    };

    explicit HomeScreenController(QObject* parent = nullptr);
    ~HomeScreenController() override;

    // Tests and screenshots hand in their own services; empty functions read the service tree.
    static void setSources(Sources sources);

    // The view was inserted: the chart once, and the recommendations after the next frame of the
    // item's window, once it has one (at once without a view). Loading from the start until then,
    // unless the service's sections are fresh.
    Q_INVOKABLE void start(QQuickItem* view);
    Q_INVOKABLE void refresh() { refreshByUser(); }
    // The user's Refresh (and "Fetch Popular Songs"): loads again and says so when nothing came.
    QCoro::Task<> refreshByUser();
    // "Play all" of the section at `index`; a section without tracks does nothing.
    Q_INVOKABLE void playAll(int index);

    QVariantList trendingTracks() const;
    const QList<SoundCloudTrack>& trending() const { return m_trending; }
    QVariantList sections() const;
    bool isLoading() const;
    QString bodyState() const;
    HomeRecommendationsService* service() const;

Q_SIGNALS:
    void notice(const QString& text, int durationMs);
    void trendingChanged();
    void changed();
    // Only when the sections or the language differ: the rows are not rebuilt for a loading flag.
    void sectionsChanged();

private:
    QCoro::Task<> loadTrending();
    void serviceChanged();
    bool rebuildSections();
    void loadRecommendations(bool force);

    QPointer<HomeRecommendationsService> m_service;
    QList<SoundCloudTrack> m_trending;
    bool m_started = false;
    // Until the first load starts, the page shows its look.
    bool m_loadPending = true;
    QVariantList m_sections;
    QString m_sectionsKey;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace sorvane
