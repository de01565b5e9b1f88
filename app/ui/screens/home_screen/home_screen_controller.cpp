#include "home_screen_controller.h"

#include "core/localization/app_strings.h"
#include "core/platform/http_client.h"

#include "browse_services.h"
#include "core/service_tree/service_tree.h"
#include "core/home_recommendations/home_recommendations_service.h"
#include "ui/theme/shell_language.h"

#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace sorvane {

namespace {

HomeScreenController::Sources& sources() {
    static HomeScreenController::Sources s;
    return s;
}

}  // namespace

void HomeScreenController::setSources(Sources s) { sources() = std::move(s); }

HomeScreenController::HomeScreenController(QObject* parent) : QObject(parent) {
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &HomeScreenController::serviceChanged);
}

HomeScreenController::~HomeScreenController() { *m_alive = false; }

HomeRecommendationsService* HomeScreenController::service() const {
    if (m_service) return m_service;
    HomeRecommendationsService* found = nullptr;
    if (sources().recommendations) {
        found = sources().recommendations();
    } else if (ServiceTree* tree = ServiceTree::current()) {
        found = tree->get<HomeRecommendationsService>();
    }
    if (found) {
        auto* self = const_cast<HomeScreenController*>(this);
        self->m_service = found;
        connect(found, &HomeRecommendationsService::changed, self, &HomeScreenController::serviceChanged);
        // Read inside a binding: fill the cache without notifying.
        self->rebuildSections();
    }
    return found;
}

void HomeScreenController::start(QQuickItem* view) {
    if (m_started) return;
    m_started = true;
    service();
    const auto alive = m_alive;
    // Both after the first frame: a request made before it loads the TLS backend and OpenSSL on the
    // way to that frame, and neither answer could be on it anyway. Until then the page shows the look
    // of the load it is about to start.
    auto load = [this, alive] {
        if (!*alive) return;
        m_loadPending = false;
        loadTrending();
        loadRecommendations(false);
        // Sections still fresh start no load, and the service says nothing.
        if (HomeRecommendationsService* s = service(); !s || !s->isLoading()) Q_EMIT changed();
    };
    const auto afterNextFrame = [this, load](QQuickWindow* window) {
        // Emitted on the render thread: queued to this one, once.
        connect(window, &QQuickWindow::frameSwapped, this, load,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        // A page placed hidden in a window already on screen asks for no frame of its own.
        window->update();
    };
    if (!view) {
        QTimer::singleShot(0, this, load);
    } else if (QQuickWindow* window = view->window()) {
        afterNextFrame(window);
    } else {
        // Made before the window holds it (the main screen's home page is built with the root view):
        // wait for the window rather than a timer, which fires ahead of the first frame.
        auto placed = std::make_shared<QMetaObject::Connection>();
        *placed = connect(view, &QQuickItem::windowChanged, this, [placed, afterNextFrame](QQuickWindow* window) {
            if (!window) return;
            QObject::disconnect(*placed);
            afterNextFrame(window);
        });
    }
}

QCoro::Task<> HomeScreenController::loadTrending() {
    const auto alive = m_alive;
    std::optional<SoundCloudApi> client;
    if (sources().soundCloud) {
        client = sources().soundCloud();
    } else if (ServiceTree* tree = ServiceTree::current()) {
        if (SoundCloudApi* current = tree->get<SoundCloudApi>()) client = *current;
    }
    if (!client) co_return;
    const QList<SoundCloudTrack> tracks = co_await client->getTrendingTracks(kTrendingLimit);
    if (!*alive) co_return;
    m_trending = tracks;
    Q_EMIT trendingChanged();
}

void HomeScreenController::loadRecommendations(bool force) {
    if (HomeRecommendationsService* s = service()) s->loadRecommendations(force);
}

QCoro::Task<> HomeScreenController::refreshByUser() {
    QPointer<HomeScreenController> self(this);
    QPointer<HomeRecommendationsService> s = service();
    if (!s) co_return;
    const NetworkFailureWatch network;
    const bool alreadyLoading = s->isLoading();
    co_await s->loadRecommendations(true);
    if (!self || !s || alreadyLoading || !s->sections().isEmpty()) co_return;
    // Nothing to show after the user asked: say why rather than leave the screen as it was.
    const bool en = ShellLanguage::instance().isEn();
    Q_EMIT notice(network.failed() ? AppStrings::networkFailure()
                  : en ? QStringLiteral("No recommendations yet. Like a few tracks or find artists in the search.")
                       : QStringLiteral("Рекомендаций пока нет. Поставьте лайк трекам или найдите авторов в поиске."),
                  3000);
}

void HomeScreenController::playAll(int index) {
    HomeRecommendationsService* s = service();
    if (!s) return;
    const QList<RecommendationSection> all = s->sections();
    if (index < 0 || index >= all.size() || all[index].tracks.isEmpty()) return;
    AudioPlayerService* player = browsePlayer();
    if (!player) return;
    PlayOptions options;
    options.queue = all[index].tracks;
    options.index = 0;
    player->playTrack(all[index].tracks.first(), std::move(options));
}

QVariantList HomeScreenController::trendingTracks() const {
    QVariantList out;
    for (const SoundCloudTrack& t : m_trending) out.append(QVariant::fromValue(t));
    return out;
}

QVariantList HomeScreenController::sections() const {
    service();
    return m_sections;
}

bool HomeScreenController::rebuildSections() {
    const bool english = ShellLanguage::instance().isEn();
    const QList<RecommendationSection> all = m_service ? m_service->sections() : QList<RecommendationSection>{};
    QStringList key{QString::number(english)};
    for (const RecommendationSection& section : all) {
        key.append(section.id);
        for (const Track& t : section.tracks) key.append(t.id);
    }
    const QString joined = key.join(QLatin1Char('\x1f'));
    if (joined == m_sectionsKey) return false;
    m_sectionsKey = joined;
    m_sections.clear();
    for (const RecommendationSection& section : all) {
        m_sections.append(QVariantMap{{QStringLiteral("id"), section.id},
                                      {QStringLiteral("title"), section.localizedTitle(english)},
                                      {QStringLiteral("subtitle"), section.localizedSubtitle(english)},
                                      {QStringLiteral("icon"), section.icon},
                                      {QStringLiteral("tracks"), section.tracksVariant()}});
    }
    return true;
}

void HomeScreenController::serviceChanged() {
    if (rebuildSections()) Q_EMIT sectionsChanged();
    Q_EMIT changed();
}

bool HomeScreenController::isLoading() const {
    HomeRecommendationsService* s = service();
    return s && (s->isLoading() || (m_loadPending && !s->isFresh()));
}

QString HomeScreenController::bodyState() const {
    HomeRecommendationsService* s = service();
    if (s && !s->sections().isEmpty()) return QStringLiteral("sections");
    return isLoading() ? QStringLiteral("loading") : QStringLiteral("empty");
}

}  // namespace sorvane
