#pragma once

#include "core/lyrics_service/providers/lyrics_provider.h"

#include <QJsonObject>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace sorvane {

// Word-timed ("richsync") or line-timed ("subtitle") lyrics from the Musixmatch desktop API, asked as
// its desktop client does: a user token once per process, the matcher, then the lyrics. A token the
// service stops accepting is replaced once per request.
class MusixmatchProvider final : public LyricsProvider {
public:
    // The desktop application id: the setting, else the default of the installation's configuration.
    static constexpr const char* kAppIdSetting = "musixmatch_app_id";
    static QString defaultAppId();
    static QString appId();

    struct MatchedTrack {
        QString trackId;
        QString trackName;
        QString artistName;
        qint64 durationMs = 0;
        bool hasRichsync = false;
        bool hasSubtitles = false;
    };

    MusixmatchProvider();
    ~MusixmatchProvider() override;

    QString name() const override { return QString::fromLatin1(LyricsProviderNames::kMusixmatch); }
    QCoro::Task<ParsedLyrics> fetch(TrackQuery query) override;

    // The richsync body (a JSON text) as a document; throws on a line or word without its numbers.
    static ParsedLyrics parseRichsync(const QString& body);
    // Forgets the process-wide token (tests).
    static void resetTokenForTests();

private:
    struct Session;
    QCoro::Task<std::optional<QString>> ensureToken();
    QCoro::Task<std::optional<QJsonObject>> call(Session* session, QString path, QList<QPair<QString, QString>> params);
    QCoro::Task<std::optional<MatchedTrack>> matchTrack(Session* session, TrackQuery query);
    QCoro::Task<ParsedLyrics> fetchRichsync(Session* session, QString trackId);
    QCoro::Task<ParsedLyrics> fetchSubtitle(Session* session, QString trackId);

    std::unique_ptr<QNetworkAccessManager> m_network;
};

}  // namespace sorvane
