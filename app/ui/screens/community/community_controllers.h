#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace sorvane {

class SorvaneSocialService;
namespace social {
class ChatTimeline;
}

// The social service the community views read: the service tree's entry, else the process-wide one.
SorvaneSocialService& communitySocial();

// The community window's state: the section, the open chat and the shown profile, and opening a chat
// from a conversation or a user record. Failures of opening come back through toast().
class CommunityController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int section READ section NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap openConversation READ openConversation NOTIFY stateChanged)
    Q_PROPERTY(bool hasOpenConversation READ hasOpenConversation NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap viewedUser READ viewedUser NOTIFY stateChanged)
    Q_PROPERTY(bool hasViewedUser READ hasViewedUser NOTIFY stateChanged)
    Q_PROPERTY(int requestCount READ requestCount NOTIFY socialChanged)
    Q_PROPERTY(QString error READ error NOTIFY socialChanged)
    Q_PROPERTY(QString openConversationId READ openConversationId NOTIFY stateChanged)
    Q_PROPERTY(QVariantList conversations READ conversations NOTIFY socialChanged)

public:
    explicit CommunityController(QObject* parent = nullptr);

    int section() const { return m_section; }
    QVariantMap openConversation() const { return m_conversation.toVariantMap(); }
    bool hasOpenConversation() const { return m_hasConversation; }
    QString openConversationId() const;
    QVariantMap viewedUser() const { return m_viewed.toVariantMap(); }
    bool hasViewedUser() const { return m_hasViewed; }
    int requestCount() const;
    QString error() const;
    QVariantList conversations() const;

    // Starts the service without waiting for it.
    Q_INVOKABLE void start();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void select(int section);
    Q_INVOKABLE void showUserProfile(const QVariantMap& user);
    Q_INVOKABLE void closeProfile();
    Q_INVOKABLE void closeChat();
    Q_INVOKABLE void openChat(const QVariantMap& record);
    // The profile's message action: leaves the profile first.
    Q_INVOKABLE void messageFromProfile(const QVariantMap& record);
    // Whether an entry looks selected.
    Q_INVOKABLE bool isSelected(int section) const { return !m_hasViewed && section == m_section; }

    // The texts with a leading "Bad state: " removed.
    Q_INVOKABLE static QString failureText(const QString& text);

Q_SIGNALS:
    void stateChanged();
    void socialChanged();
    void toast(const QString& text);

private:
    QCoro::Task<> runOpenChat(QJsonObject record);

    int m_section = 0;
    QJsonObject m_conversation;
    bool m_hasConversation = false;
    QJsonObject m_viewed;
    bool m_hasViewed = false;
};

// The friends section: the quick search (300 ms after the last change, two characters at least),
// the requests with accept and decline, the friends with message and room invitation.
class FriendsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList results READ results NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(QVariantList friends READ friends NOTIFY changed)
    Q_PROPERTY(QVariantList requests READ requests NOTIFY changed)
    Q_PROPERTY(bool inRoom READ inRoom NOTIFY changed)

public:
    static constexpr int kDebounceMs = 300;
    explicit FriendsController(QObject* parent = nullptr);

    QVariantList results() const;
    bool searching() const { return m_searching; }
    QVariantList friends() const;
    QVariantList requests() const;
    bool inRoom() const;

    Q_INVOKABLE void search(const QString& text);
    Q_INVOKABLE void quickAdd(const QVariantMap& record);
    Q_INVOKABLE void respond(const QVariantMap& request, bool accept);
    Q_INVOKABLE void invite(const QVariantMap& record);

    // The shown name of a row: "displayName", else "username", else "Пользователь" / "User".
    Q_INVOKABLE static QString rowName(const QVariantMap& record);

Q_SIGNALS:
    void changed();
    void toast(const QString& text);

private:
    QCoro::Task<> runSearch(QString text);
    QCoro::Task<> runAdd(QString key);
    QCoro::Task<> runInvite(QJsonObject record);

    QTimer m_debounce;
    QString m_pending;
    QList<QJsonObject> m_results;
    bool m_searching = false;
};

// The people search section: 350 ms after the last change, "@" before the name dropped; result cards
// with friend requests that remember what this view has sent.
class PeopleSearchController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList results READ results NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)

public:
    static constexpr int kDebounceMs = 350;
    explicit PeopleSearchController(QObject* parent = nullptr);

    QVariantList results() const;
    bool loading() const { return m_loading; }
    QString query() const { return m_query; }

    Q_INVOKABLE void queryChanged(const QString& text);
    Q_INVOKABLE void add(const QVariantMap& record);
    // "own", "friend", "sent", "adding" or "add".
    Q_INVOKABLE QString cardState(const QVariantMap& record) const;

    // The handle without one leading "@".
    Q_INVOKABLE static QString handleOf(const QVariantMap& record);
    Q_INVOKABLE static QString cardName(const QVariantMap& record);

Q_SIGNALS:
    void changed();
    void toast(const QString& text);

private:
    QCoro::Task<> runSearch(QString text);
    QCoro::Task<> runAdd(QString id);

    QTimer m_debounce;
    QString m_query;
    QString m_pending;
    QList<QJsonObject> m_results;
    bool m_loading = false;
    QSet<QString> m_sentIds;
    QSet<QString> m_addingIds;
};

// One open chat: the first load, the 3 s poll (skipped while a load runs), sending texts and room
// invitations, and joining a room from a received invitation.
class ConversationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap conversation READ conversation WRITE setConversation NOTIFY conversationChanged)
    Q_PROPERTY(QVariantList messages READ messages NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool inRoom READ inRoom NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY conversationChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY conversationChanged)

public:
    static constexpr int kPollMs = 3000;
    explicit ConversationController(QObject* parent = nullptr);
    ~ConversationController() override;

    QVariantMap conversation() const { return m_conversation.toVariantMap(); }
    void setConversation(const QVariantMap& conversation);
    QVariantList messages() const;
    bool loading() const { return m_loading; }
    bool sending() const { return m_sending; }
    QString error() const { return m_error; }
    bool inRoom() const;
    QString title() const;
    QString initial() const;

    // Sends the trimmed text; answers whether it went out (the field is cleared then). A failed send
    // hands the text back through restoreText().
    Q_INVOKABLE bool send(const QString& text);
    Q_INVOKABLE void sendInvite();
    Q_INVOKABLE void join(const QVariantMap& content);
    // The password prompt's answer (none when cancelled).
    Q_INVOKABLE void joinWithPassword(const QString& roomCode, const QVariant& password);
    Q_INVOKABLE void load();

Q_SIGNALS:
    void conversationChanged();
    void changed();
    void scrollToEnd();
    void restoreText(const QString& text);
    void passwordRequested(const QString& roomCode);
    void toast(const QString& text);

private:
    QString id() const;
    QCoro::Task<> runLoad();
    QCoro::Task<> runSend(QString text);
    QCoro::Task<> runInvite();
    QCoro::Task<> runJoin(QString code, std::optional<QString> password, bool mayAsk);

    QJsonObject m_conversation;
    std::unique_ptr<social::ChatTimeline> m_timeline;
    QTimer m_poll;
    bool m_loading = true;
    bool m_fetching = false;
    bool m_sending = false;
    QString m_error;
};

// Another user's profile as the full view and the profile dialog show it: the given record at once,
// the server's full record once it has arrived, the relation flags and the actions that fit them.
class UserProfileController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap user READ user WRITE setUser NOTIFY recordChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool startingPlayback READ startingPlayback NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString handle READ handle NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY changed)
    Q_PROPERTY(QString bio READ bio NOTIFY changed)
    Q_PROPERTY(QString joined READ joined NOTIFY changed)
    Q_PROPERTY(QString favoriteArtist READ favoriteArtist NOTIFY changed)
    Q_PROPERTY(QString favoriteTrack READ favoriteTrack NOTIFY changed)
    Q_PROPERTY(QString listeningTime READ listeningTime NOTIFY changed)
    Q_PROPERTY(QString themeName READ themeName NOTIFY changed)
    Q_PROPERTY(QColor themePrimary READ themePrimary NOTIFY changed)
    Q_PROPERTY(QColor themeSecondary READ themeSecondary NOTIFY changed)
    Q_PROPERTY(bool isMe READ isMe NOTIFY changed)
    Q_PROPERTY(bool isFriend READ isFriend NOTIFY changed)
    Q_PROPERTY(bool hasIncomingRequest READ hasIncomingRequest NOTIFY changed)
    Q_PROPERTY(bool requestSent READ requestSent NOTIFY changed)
    Q_PROPERTY(bool inRoom READ inRoom NOTIFY changed)
    Q_PROPERTY(QVariantMap shown READ shown NOTIFY changed)

public:
    explicit UserProfileController(QObject* parent = nullptr);

    QVariantMap user() const { return m_given.toVariantMap(); }
    // Takes the record and fetches the full profile (by id, else by handle).
    void setUser(const QVariantMap& user);
    QVariantMap shown() const { return record().toVariantMap(); }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool startingPlayback() const { return m_starting; }
    QString name() const;
    QString handle() const;
    QString initial() const;
    QString avatarUrl() const;
    QString bannerUrl() const;
    QString bio() const;
    QString joined() const;
    QString favoriteArtist() const;
    QString favoriteTrack() const;
    QString listeningTime() const;
    QString themeName() const;
    QColor themePrimary() const;
    QColor themeSecondary() const;
    bool isMe() const;
    bool isFriend() const;
    bool hasIncomingRequest() const;
    bool requestSent() const;
    bool inRoom() const;

    // The full view's and the dialog's actions; results come back as toast().
    Q_INVOKABLE void addFriend(bool dialog);
    Q_INVOKABLE void acceptRequest();
    Q_INVOKABLE void removeFriend(bool closeAfter);
    Q_INVOKABLE void message();
    Q_INVOKABLE void inviteToJam();
    Q_INVOKABLE void playFavoriteTrack(bool dialog);

Q_SIGNALS:
    void recordChanged();
    void changed();
    void toast(const QString& text);
    void closeRequested();

private:
    QJsonObject record() const { return m_fetched.value_or(m_given); }
    QCoro::Task<> fetch(QString key);
    QCoro::Task<> runAdd(QString target, bool dialog);
    QCoro::Task<> runAccept();
    QCoro::Task<> runRemove(bool closeAfter);
    QCoro::Task<> runInvite();
    QCoro::Task<> runPlay(QString query, bool dialog);

    QJsonObject m_given;
    std::optional<QJsonObject> m_fetched;
    std::optional<QString> m_shownStatus;
    bool m_loading = false;
    bool m_busy = false;
    bool m_starting = false;
};

// The signed-in user's own profile: what the account, the social service and the listening
// statistics hold, the profile theme and the banner upload.
class MyProfileController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString handle READ handle NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(bool avatarMissingFile READ avatarMissingFile NOTIFY changed)
    Q_PROPERTY(QString bio READ bio NOTIFY changed)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY changed)
    Q_PROPERTY(int friendCount READ friendCount NOTIFY changed)
    Q_PROPERTY(QString joined READ joined NOTIFY changed)
    Q_PROPERTY(QString listeningTime READ listeningTime NOTIFY changed)
    Q_PROPERTY(QString favoriteArtist READ favoriteArtist NOTIFY changed)
    Q_PROPERTY(QString favoriteTrack READ favoriteTrack NOTIFY changed)
    Q_PROPERTY(bool hasFavoriteArtist READ hasFavoriteArtist NOTIFY changed)
    Q_PROPERTY(bool hasFavoriteTrack READ hasFavoriteTrack NOTIFY changed)
    Q_PROPERTY(QVariantMap theme READ theme NOTIFY changed)
    Q_PROPERTY(QVariantList themes READ themes NOTIFY changed)
    Q_PROPERTY(QString currentThemeId READ currentThemeId NOTIFY changed)

public:
    explicit MyProfileController(QObject* parent = nullptr);

    bool signedIn() const;
    QString displayName() const;
    QString handle() const;
    QString initial() const;
    QString avatarUrl() const;
    bool avatarMissingFile() const;
    QString bio() const;
    QString bannerUrl() const;
    int friendCount() const;
    QString joined() const;
    QString listeningTime() const;
    QString favoriteArtist() const;
    QString favoriteTrack() const;
    bool hasFavoriteArtist() const;
    bool hasFavoriteTrack() const;
    QVariantMap theme() const;
    QVariantList themes() const;
    // The sheet's current row: the stored id, "preset_midnight_rain" before the service has one.
    QString currentThemeId() const;

    Q_INVOKABLE void setTheme(const QString& id);
    Q_INVOKABLE void uploadBanner();
    Q_INVOKABLE void uploadAvatar(const QString& framedPath);
    Q_INVOKABLE void setFavoriteArtist(const QString& text);
    Q_INVOKABLE void setFavoriteTrack(const QString& text);
    // The now-playing line and the liked tracks (newest first, at most 20) for the track picker; the
    // followed artists for the artist picker.
    Q_INVOKABLE QString nowPlayingText() const;
    Q_INVOKABLE QStringList likedTrackTexts() const;
    Q_INVOKABLE QStringList favoriteArtistNames() const;

Q_SIGNALS:
    void changed();
    void toast(const QString& text, int ms);
    void themeStored();

private:
    QCoro::Task<> runBanner();
    QCoro::Task<> runAvatar(QString path);
};

}  // namespace sorvane
