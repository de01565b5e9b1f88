#pragma once

#include "core/jam/jam_room_state.h"
#include "core/jam/jam_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace sorvane {


// The listening-room service the views read: the service tree's entry, else the process-wide one.
JamService& roomsJam();

// The JamService itself for QML, the C++-owned instance the views share.
struct JamServiceForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::JamService)
    QML_NAMED_ELEMENT(JamService)
    QML_SINGLETON
public:
    static JamService* create(QQmlEngine*, QJSEngine*);
};

// What the player bar shows of the room: the pill's look and tooltip and the waiting banner.
struct JamBarStatus {
    bool inRoom = false;
    QString code;
    int memberCount = 0;
    QString tooltip;
    bool bannerVisible = false;
    QString bannerText;
    bool canResume = false;

    static JamBarStatus of(const std::optional<JamRoomState>& room, bool isHost, bool english);
};

// JamBarStatus of the service, following it; resume() lets the room go on without the late members.
class JamRoomStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool inRoom READ inRoom NOTIFY changed)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(bool canResume READ canResume NOTIFY changed)

public:
    explicit JamRoomStatus(QObject* parent = nullptr);

    bool inRoom() const { return status().inRoom; }
    QString code() const { return status().code; }
    int memberCount() const { return status().memberCount; }
    QString tooltip() const { return status().tooltip; }
    bool bannerVisible() const { return status().bannerVisible; }
    QString bannerText() const { return status().bannerText; }
    bool canResume() const { return status().canResume; }

    Q_INVOKABLE void resume();

Q_SIGNALS:
    void changed();

private:
    JamBarStatus status() const;
};

// The rooms dialog's state while it is open: the lobby's tab and forms, the request in flight and its
// error, the room as the active view shows it, and the invitation sheet. Every room action is the
// service's; a result that comes back after close() is dropped.
class JamRoomDialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY stateChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE selectTab NOTIFY stateChanged)
    Q_PROPERTY(QString roomName MEMBER m_roomName NOTIFY stateChanged)
    Q_PROPERTY(QString roomPassword MEMBER m_roomPassword NOTIFY stateChanged)
    Q_PROPERTY(bool isPublic MEMBER m_isPublic NOTIFY stateChanged)
    Q_PROPERTY(bool passwordProtected MEMBER m_passwordProtected NOTIFY stateChanged)
    Q_PROPERTY(int memberLimit MEMBER m_memberLimit NOTIFY stateChanged)
    Q_PROPERTY(QString code MEMBER m_code NOTIFY stateChanged)
    Q_PROPERTY(QString joinPassword MEMBER m_joinPassword NOTIFY stateChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString bannerError READ bannerError NOTIFY changed)

    Q_PROPERTY(bool inRoom READ inRoom NOTIFY changed)
    Q_PROPERTY(bool isHost READ isHost NOTIFY changed)
    Q_PROPERTY(int latencyMs READ latencyMs NOTIFY changed)
    Q_PROPERTY(QVariantMap room READ room NOTIFY changed)
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
    Q_PROPERTY(QVariantList publicRooms READ publicRooms NOTIFY changed)
    Q_PROPERTY(int publicRoomCount READ publicRoomCount NOTIFY changed)
    Q_PROPERTY(bool loadingPublicRooms READ loadingPublicRooms NOTIFY changed)

    Q_PROPERTY(bool inviteOpen READ inviteOpen NOTIFY inviteChanged)
    Q_PROPERTY(QVariantList friends READ friends NOTIFY inviteChanged)

public:
    static constexpr int kNoticeMs = 2000;

    explicit JamRoomDialogController(QObject* parent = nullptr);

    bool isOpen() const { return m_open; }
    int selectedTab() const { return m_tab; }
    QString search() const { return m_search; }
    bool busy() const { return m_busy; }
    QString bannerError() const;
    bool inRoom() const;
    bool isHost() const;
    int latencyMs() const;
    QVariantMap room() const;
    QVariantList members() const;
    QVariantList publicRooms() const;
    int publicRoomCount() const;
    bool loadingPublicRooms() const;
    bool inviteOpen() const { return m_inviteOpen; }
    QVariantList friends() const;

    // A failure's text as the user reads it.
    static QString failureText(const QString& text);
    // The room name the create tab starts with.
    static QString defaultRoomName(const QString& displayName, bool english);

    // The dialog opened (after its first frame) or closed.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

    // Lobby.
    void selectTab(int tab);
    // The empty list's "create" button: the tab only, the error stays.
    Q_INVOKABLE void selectTabKeepingError(int tab);
    void setSearch(const QString& text);
    Q_INVOKABLE void refreshRooms();
    Q_INVOKABLE void create();
    Q_INVOKABLE void joinByCode();
    Q_INVOKABLE void pasteCode();
    // A public room's join button (the view asks for a protected room's password first).
    Q_INVOKABLE void joinPublic(const QString& code);
    Q_INVOKABLE void joinWithPassword(const QString& code, const QString& password);

    // Active room.
    Q_INVOKABLE void copyCode();
    Q_INVOKABLE void leave();
    Q_INVOKABLE void kick(const QString& userId);
    Q_INVOKABLE void setGuestControl(bool allow);
    Q_INVOKABLE void openInvite();
    Q_INVOKABLE void closeInvite();
    Q_INVOKABLE bool isInvited(const QString& friendId) const { return m_invited.contains(friendId); }
    Q_INVOKABLE void invite(const QVariantMap& friendRecord);

Q_SIGNALS:
    void changed();
    void stateChanged();
    void inviteChanged();
    // A transient message for `ms` milliseconds.
    void notice(const QString& text, int ms);
    void closeRequested();

private:
    QCoro::Task<> runCreate();
    QCoro::Task<> runJoin(QString code, std::optional<QString> password, bool copyError);
    QCoro::Task<> runOpenInvite();
    QCoro::Task<> runInvite(QJsonObject friendRecord);

    bool m_open = false;
    int m_tab = 0;
    QString m_search;
    QString m_roomName;
    QString m_roomPassword;
    bool m_isPublic = true;
    bool m_passwordProtected = false;
    int m_memberLimit = 0;
    QString m_code;
    QString m_joinPassword;
    bool m_busy = false;
    std::optional<QString> m_error;
    // Counts openings, so a call that returns into a later opening is dropped too.
    int m_opening = 0;

    bool m_inviteOpen = false;
    QList<QJsonObject> m_friends;
    QSet<QString> m_invited;
    std::optional<JamRoomState> m_inviteRoom;
};

}  // namespace sorvane
