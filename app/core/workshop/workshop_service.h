#pragma once

#include "core/custom_themes/custom_theme_model.h"
#include "core/platform/http_client.h"
#include "core/platform/observable_service.h"
#include "core/workshop/workshop_theme.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QNetworkAccessManager;

namespace sorvane {

// The app's client of the product's theme workshop ("<API>/api/v1/workshop"): the catalogue with one
// search text, tag and sort order, publishing a theme package, installing a listing into the user's
// themes, deleting the user's own listings and likes. Error texts are Russian in both languages.
//
// Listing ids come from the server and become a folder name and a path segment: an id that is not one
// plain folder name is refused by every operation, and ids are percent-encoded in addresses.
class WorkshopService : public sorvane::ObservableService {
    Q_OBJECT

public:
    static constexpr int kLoadTimeoutMs = 15000;
    static constexpr int kPublishTimeoutMs = 45000;
    static constexpr int kDownloadTimeoutMs = 30000;
    // A stalled like or delete must not hold the theme until a restart.
    static constexpr int kLikeTimeoutMs = 15000;
    static constexpr int kDeleteTimeoutMs = 15000;

    static WorkshopService& instance();
    static void resetInstance();

    QCoro::Task<> init();

    QList<WorkshopTheme> themes() const { return m_themes; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    QString sort() const { return m_sort; }
    const std::optional<QString>& tag() const { return m_tag; }
    const std::optional<QString>& query() const { return m_query; }
    bool isLikePending(const QString& id) const { return m_pendingLikes.contains(id); }

    // An argument left out keeps the stored value; an empty query or tag clears it.
    QCoro::Task<> fetchThemes(std::optional<QString> query = std::nullopt, std::optional<QString> sort = std::nullopt,
                              std::optional<QString> tag = std::nullopt);
    QCoro::Task<bool> publishTheme(QString description, QStringList tags, CustomThemeModel theme,
                                   std::optional<QByteArray> previewImage = std::nullopt);
    QCoro::Task<std::optional<CustomThemeModel>> downloadAndInstallTheme(WorkshopTheme theme);
    QCoro::Task<bool> deleteTheme(QString id);
    QCoro::Task<> toggleLike(WorkshopTheme theme);

    // Tests shorten the like and delete limits.
    void setWriteTimeoutMs(int ms) { m_writeTimeoutMs = ms; }

    static bool themeManifestReferencesBundledAssets(const WorkshopTheme& theme);

    // Texts of the Part, Russian only.
    static QString loadFailedText();
    static QString installFailedText();

private:
    WorkshopService();

    HttpHeaders buildHeaders(const QUrl& url) const;
    QUrl themeUrl(const QString& id, const QString& suffix = QString()) const;
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, QByteArray body, int timeoutMs);
    void setLoading(bool loading);
    int indexOf(const QString& id) const;

    QNetworkAccessManager* m_client;
    int m_requestGeneration = 0;
    int m_writeTimeoutMs = kLikeTimeoutMs;
    QSet<QString> m_pendingLikes;
    QList<WorkshopTheme> m_themes;
    bool m_loading = false;
    std::optional<QString> m_error;
    QString m_sort = QStringLiteral("popular");
    std::optional<QString> m_tag;
    std::optional<QString> m_query;
};

}  // namespace sorvane
