/*
 * Feeds the community pages from shared services: conversations, people search, chats, other
 * users' profiles and the signed-in user's own. Lists of friends, requests and conversations stay
 * in the social service and are read through on each call, while a controller holds page state
 * such as a pending query or a fetched record. User actions start coroutines that wait for a
 * service, then update members and emit signals that make the views read again. The page may be
 * gone by the time a reply comes, so a coroutine that touches its controller after a wait holds a
 * QPointer and tests it first. Room invitations take their data from JamRoomLink.
 */
#include "community_controllers.h"

#include "core/account/sorvane_account_service.h"
#include "core/web_clients/youtube_music_api.h"
#include "core/file_picker/file_picker.h"
#include "core/player/audio_player_service.h"
#include "core/player/listening_stats_service.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/service_tree/service_tree.h"
#include "core/social/chat_timeline.h"
#include "core/social/jam_room_link.h"
#include "core/social/social_profile.h"
#include "core/social/sorvane_social_service.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"
#include "ui/theme/shell_language.h"

#include <QFileInfo>
#include <QJsonDocument>

namespace sorvane {

namespace {

// Asked anew on each call, so a text built after a language switch is already in the new language.
bool english() { return ShellLanguage::instance().isEn(); }
// The Russian text comes first. Both are decoded as UTF-8, which the Cyrillic literals need to
// come out right.
QString pick(const char* ru, const char* en) { return english() ? QString::fromUtf8(en) : QString::fromUtf8(ru); }

QJsonObject toJson(const QVariantMap& map) { return QJsonObject::fromVariantMap(map); }

QVariantList toValues(const QList<QJsonObject>& list) {
    QVariantList out;
    for (const QJsonObject& o : list) out.append(o.toVariantMap());
    return out;
}

// Without a signed-in user this is nullopt, and the callers then treat no record and no message as
// the user's own.
std::optional<social::SignedInUser> signedInUser() {
    const auto& user = SorvaneAccountService::instance().currentUser();
    if (!user) return std::nullopt;
    return social::SignedInUser{user->id, user->username};
}

// The room the user is in; none without one or with an empty code.
std::optional<social::JamInviteRoom> currentRoom() {
    auto room = social::JamRoomLink::current().currentRoom();
    if (room && room->code.isEmpty()) return std::nullopt;
    return room;
}

}  // namespace

// The service tree's instance wins, and the process-wide one stands in when there is no tree or it
// has none. The choice is made on each call, but the controllers connect to signals once, in their
// constructors, so the tree has to be current before they are created. Otherwise calls would go to
// one instance and change signals come from another.
SorvaneSocialService& communitySocial() {
    if (ServiceTree* tree = ServiceTree::current()) {
        if (auto* service = tree->get<SorvaneSocialService>()) return *service;
    }
    return SorvaneSocialService::instance();
}

// Opens the conversation with user `id` and sends the current room's invitation there, telling the
// user how it went through the controller's toast. Nothing without a room.
template <typename Controller>
QCoro::Task<> sendRoomInvite(Controller* controller, QString id, QString name) {
    // Copied before the first wait, so the invitation carries the room the user was in when they
    // asked, even if they leave or switch rooms while the conversation is being opened.
    const auto room = currentRoom();
    if (!room) co_return;
    QPointer<Controller> self(controller);
    SorvaneSocialService& service = communitySocial();
    // An invitation is addressed to a conversation, not to a user, so the user's id is first
    // turned into a conversation id. If that fails nothing is sent and the reason goes to the
    // toast.
    const auto opened = co_await service.openConversation(id);
    if (!self) co_return;
    if (!opened.ok()) {
        Q_EMIT self->toast(CommunityController::failureText(opened.error));
        co_return;
    }
    const auto sent = co_await service.sendJamInvite(*opened.value, room->password, room->code, room->displayName);
    if (!self) co_return;
    if (!sent.ok()) {
        Q_EMIT self->toast(CommunityController::failureText(sent.error));
        co_return;
    }
    Q_EMIT self->toast(english() ? QStringLiteral("Jam invite sent to ") + name + QLatin1Char('!')
                                 : QStringLiteral("Приглашение в Jam отправлено ") + name + QLatin1Char('!'));
}

// ---- CommunityController

CommunityController::CommunityController(QObject* parent) : QObject(parent) {
    // Conversations, the request count and the error text are not copied into this object. This
    // signal is what tells the views to read them from the service again.
    connect(&communitySocial(), &SorvaneSocialService::changed, this, &CommunityController::socialChanged);
}

// Cuts a technical prefix off an error before the user sees it. The prefix is 11 characters long,
// so "Bad state: no session" becomes "no session". Text without it, an empty one included, comes
// back unchanged.
QString CommunityController::failureText(const QString& text) {
    return text.startsWith(QLatin1String("Bad state: ")) ? text.mid(11) : text;
}

QString CommunityController::openConversationId() const { return social::idOf(m_conversation); }
int CommunityController::requestCount() const { return communitySocial().requestCount(); }
QVariantList CommunityController::conversations() const { return communitySocial().conversationValues(); }
QString CommunityController::error() const { return failureText(communitySocial().errorText()); }

void CommunityController::start() { communitySocial().initialize(); }
void CommunityController::refresh() { communitySocial().refresh(false); }

// The section is held within 0 to 3: 7 becomes 3 and -1 becomes 0. Any selection, even of the
// section already shown, also drops the open chat and the viewed profile, so neither stays over
// the new section.
void CommunityController::select(int section) {
    m_section = qBound(0, section, 3);
    m_conversation = {};
    m_hasConversation = false;
    m_viewed = {};
    m_hasViewed = false;
    Q_EMIT stateChanged();
}

// Section and open chat are left alone, so they are still there after closeProfile(). The separate
// flag makes a profile count as open even if its record is empty.
void CommunityController::showUserProfile(const QVariantMap& user) {
    m_viewed = toJson(user);
    m_hasViewed = true;
    Q_EMIT stateChanged();
}

void CommunityController::closeProfile() {
    m_viewed = {};
    m_hasViewed = false;
    Q_EMIT stateChanged();
}

// m_section keeps its value, so closing a chat does not move the user to another section.
void CommunityController::closeChat() {
    m_conversation = {};
    m_hasConversation = false;
    Q_EMIT stateChanged();
}

void CommunityController::openChat(const QVariantMap& record) { runOpenChat(toJson(record)); }

// The profile is closed first because runOpenChat() does not clear it, and it would otherwise stay
// set alongside the chat.
void CommunityController::messageFromProfile(const QVariantMap& record) {
    closeProfile();
    openChat(record);
}

// Takes two shapes of record. {"id": "7", "user": {...}} is a conversation, and its id 7 is used
// directly, without a wait. {"id": "7", "username": "ann"} is a user, and the service is asked for
// the conversation with user 7. Both ways end in the same lookup in the service's list.
QCoro::Task<> CommunityController::runOpenChat(QJsonObject record) {
    QPointer<CommunityController> self(this);
    SorvaneSocialService& service = communitySocial();
    QString id;
    const bool conversationRecord = record.value(QLatin1String("user")).isObject() && record.contains(QLatin1String("id"));
    if (conversationRecord) {
        id = social::idOf(record);
    } else {
        const QJsonValue userId = record.value(QLatin1String("id"));
        // The user id has to be a JSON string. A missing or numeric one ends here with a toast,
        // before anything is asked of the service.
        if (!userId.isString()) {
            Q_EMIT toast(pick("Не удалось открыть чат: нет id пользователя", "Cannot open the chat: the user has no id"));
            co_return;
        }
        const SocialResult<QString> opened = co_await service.openConversation(userId.toString());
        if (!self) co_return;
        if (!opened.ok()) {
            Q_EMIT toast(failureText(opened.error));
            co_return;
        }
        id = *opened.value;
    }
    // The service's own entry is preferred to the record passed in, which may hold no more than
    // the user.
    QJsonObject found;
    for (const QJsonObject& conversation : service.conversations()) {
        if (social::idOf(conversation) == id) {
            found = conversation;
            break;
        }
    }
    // Not in the list: a conversation record is used as it is, and a bare user is wrapped as {id,
    // user}. ConversationController reads its title and initial from the "user" object, so the
    // wrapping must keep that shape.
    if (found.isEmpty())
        found = conversationRecord ? record : QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("user"), record}};
    // Section 2 is set here so that a chat can be opened from any section. Section, record and
    // flag all change before the one signal, so a view doesn't see a half-made state.
    m_section = 2;
    m_conversation = found;
    m_hasConversation = true;
    Q_EMIT stateChanged();
}

// ---- FriendsController

FriendsController::FriendsController(QObject* parent) : QObject(parent) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    // The timer reads m_pending when it fires, not when it is started. Typing restarts it, so of
    // several texts entered in quick succession just the last is searched.
    connect(&m_debounce, &QTimer::timeout, this, [this] { runSearch(m_pending); });
    connect(&communitySocial(), &SorvaneSocialService::changed, this, &FriendsController::changed);
    // inRoom() depends on the room link, so entering or leaving a room has to refresh this page
    // too.
    connect(&social::JamRoomLink::current(), &social::JamRoomLink::changed, this, &FriendsController::changed);
}

QVariantList FriendsController::results() const { return toValues(m_results); }
QVariantList FriendsController::friends() const { return communitySocial().friendValues(); }
QVariantList FriendsController::requests() const { return communitySocial().requestValues(); }
bool FriendsController::inRoom() const { return currentRoom().has_value(); }

QString FriendsController::rowName(const QVariantMap& record) {
    return social::shownName(toJson(record), english());
}

// Two characters after trimming are needed for a search: "an" starts the timer, while "a" or " a "
// empties the results at once. The timer is stopped first in both cases, so shortening "an" to "a"
// during the pause means "an" is not searched.
void FriendsController::search(const QString& text) {
    m_debounce.stop();
    if (text.trimmed().size() >= 2) {
        m_pending = text;
        m_debounce.start();
        return;
    }
    m_results.clear();
    Q_EMIT changed();
}

QCoro::Task<> FriendsController::runSearch(QString text) {
    QPointer<FriendsController> self(this);
    m_searching = true;
    Q_EMIT changed();
    const auto found = co_await communitySocial().searchUsers(text.trimmed());
    if (!self) co_return;
    // A reply without a value counts as no hits and empties the list, unlike
    // PeopleSearchController, which keeps its earlier results after a failure.
    m_results = found.value.value_or(QList<QJsonObject>());
    m_searching = false;
    Q_EMIT changed();
}

// The friend is looked up by name here, not by id: the trimmed username, or the display name when
// that is blank. {"username": " ", "displayName": "Ann"} is added as "Ann".
void FriendsController::quickAdd(const QVariantMap& record) {
    const QJsonObject json = toJson(record);
    QString key = social::textAt(json, "username").value_or(QString()).trimmed();
    if (key.isEmpty()) key = social::textAt(json, "displayName").value_or(QString());
    runAdd(key);
}

QCoro::Task<> FriendsController::runAdd(QString key) {
    QPointer<FriendsController> self(this);
    const auto added = co_await communitySocial().addFriend(key);
    if (self && !added.ok()) Q_EMIT toast(CommunityController::failureText(added.error));
}

void FriendsController::respond(const QVariantMap& request, bool accept) {
    // A request is answered by its own "requestId", which is a different field from the user's
    // "id".
    communitySocial().respondToRequest(social::textAt(toJson(request), "requestId").value_or(QString()), accept);
}

void FriendsController::invite(const QVariantMap& record) { runInvite(toJson(record)); }

QCoro::Task<> FriendsController::runInvite(QJsonObject record) {
    // The person's name is worked out before the invitation goes out, and sendRoomInvite() uses it
    // for the closing toast.
    co_await sendRoomInvite(this, social::idOf(record), social::shownName(record, english()));
}

// ---- PeopleSearchController

PeopleSearchController::PeopleSearchController(QObject* parent) : QObject(parent) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { runSearch(m_pending); });
    connect(&communitySocial(), &SorvaneSocialService::changed, this, &PeopleSearchController::changed);
}

QVariantList PeopleSearchController::results() const { return toValues(m_results); }

// Takes off one leading "@", so a view can put its own in front: "@ann" and "ann" both give "ann".
// A record without a username gives an empty string.
QString PeopleSearchController::handleOf(const QVariantMap& record) {
    QString handle = social::textAt(toJson(record), "username").value_or(QString());
    if (handle.startsWith(QLatin1Char('@'))) handle.remove(0, 1);
    return handle;
}

// The display name comes first, then the handle without its "@", then a fixed word, so a card has
// some name even for an empty record.
QString PeopleSearchController::cardName(const QVariantMap& record) {
    const QString display = social::textAt(toJson(record), "displayName").value_or(QString());
    if (!display.isEmpty()) return display;
    const QString handle = handleOf(record);
    return handle.isEmpty() ? QStringLiteral("Пользователь") : handle;
}

// One character is enough here. m_loading goes on at once, before the timer fires, so it also
// covers the pause after typing. Clearing the field has to turn it off by hand, since the stopped
// timer starts no search that would do so. m_query keeps the text exactly as typed.
void PeopleSearchController::queryChanged(const QString& text) {
    m_debounce.stop();
    m_query = text;
    if (!text.trimmed().isEmpty()) {
        m_loading = true;
        m_pending = text;
        m_debounce.start();
    } else {
        m_results.clear();
        m_loading = false;
    }
    Q_EMIT changed();
}

QCoro::Task<> PeopleSearchController::runSearch(QString text) {
    QPointer<PeopleSearchController> self(this);
    // Spaces go first and the "@" second, so " @ann " is searched as "ann". The other order would
    // miss an "@" behind a leading space.
    QString query = text.trimmed();
    if (query.startsWith(QLatin1Char('@'))) query.remove(0, 1);
    const auto found = co_await communitySocial().searchUsers(query);
    if (!self) co_return;
    // After a failed search the earlier results stay on screen, and m_loading is still cleared
    // below.
    if (found.ok()) m_results = *found.value;
    m_loading = false;
    Q_EMIT changed();
}

// The first state that fits wins, so the order matters. Someone in m_sentIds who has since
// accepted shows as "friend", because the friend list is checked before the sent ids. A record
// without an id is not taken for the user's own.
QString PeopleSearchController::cardState(const QVariantMap& record) const {
    const QJsonObject json = toJson(record);
    const QString id = social::idOf(json);
    const auto me = signedInUser();
    if (me && !id.isEmpty() && id == me->id) return QStringLiteral("own");
    if (social::isFriend(json, communitySocial().friends())) return QStringLiteral("friend");
    if (m_sentIds.contains(id)) return QStringLiteral("sent");
    if (m_addingIds.contains(id)) return QStringLiteral("adding");
    return QStringLiteral("add");
}

void PeopleSearchController::add(const QVariantMap& record) {
    const QString id = social::idOf(toJson(record));
    // runAdd() puts the id into m_addingIds before its first wait, so a second click on the same
    // card finds it there and sends nothing.
    if (m_addingIds.contains(id)) return;
    runAdd(id);
}

QCoro::Task<> PeopleSearchController::runAdd(QString id) {
    QPointer<PeopleSearchController> self(this);
    m_addingIds.insert(id);
    Q_EMIT changed();
    const auto added = co_await communitySocial().addFriend(id);
    if (!self) co_return;
    // The id leaves m_addingIds whatever the outcome. On success it moves to m_sentIds and the
    // card reads "sent"; on failure the card falls back to "add" and the user can try again.
    // m_sentIds lives in this controller, so it is lost when the controller goes.
    m_addingIds.remove(id);
    if (added.ok()) {
        m_sentIds.insert(id);
        Q_EMIT toast(pick("Запрос в друзья отправлен", "Friend request sent"));
    } else {
        Q_EMIT toast(CommunityController::failureText(added.error));
    }
    Q_EMIT changed();
}

// ---- ConversationController

ConversationController::ConversationController(QObject* parent) : QObject(parent) {
    m_poll.setInterval(kPollMs);
    // The timer repeats but is not started here. It runs from the first setConversation() on, as
    // there is nothing to fetch before that.
    connect(&m_poll, &QTimer::timeout, this, &ConversationController::load);
    connect(&social::JamRoomLink::current(), &social::JamRoomLink::changed, this, &ConversationController::changed);
}

// Defined where ChatTimeline is a complete type, which the unique_ptr holding the timeline needs
// in order to delete it.
ConversationController::~ConversationController() = default;

QString ConversationController::id() const { return social::idOf(m_conversation); }

void ConversationController::setConversation(const QVariantMap& conversation) {
    const QJsonObject json = toJson(conversation);
    // The same record given again changes nothing and keeps the loaded messages. The whole record
    // is compared, not just its id, so a record with any field changed starts over with an empty
    // timeline.
    if (json == m_conversation && m_timeline) return;
    m_conversation = json;
    const QString conversationId = id();
    // The conversation id is copied into the callback, so this timeline goes on decrypting for the
    // conversation it was made for and does not depend on what m_conversation holds later.
    m_timeline = std::make_unique<social::ChatTimeline>([conversationId](const QJsonObject& payload) {
        return communitySocial().decryptMessage(conversationId, payload);
    });
    m_loading = true;
    m_error.clear();
    Q_EMIT conversationChanged();
    Q_EMIT changed();
    // Loads right away, since the timer's first tick comes a full interval after start().
    load();
    m_poll.start();
}

// Builds the rows afresh from the timeline on each call and returns an empty list until a
// conversation is set.
QVariantList ConversationController::messages() const {
    QVariantList out;
    if (!m_timeline) return out;
    const auto me = signedInUser();
    for (const QJsonObject& message : m_timeline->messages()) {
        const QJsonObject content = message.value(QLatin1String("content")).toObject();
        QVariantMap row;
        row[QStringLiteral("id")] = social::idOf(message);
        // False for everyone when nobody is signed in, and for a message without a "senderId",
        // because a missing value does not equal any id.
        row[QStringLiteral("own")] = me && social::textAt(message, "senderId") == me->id;
        const bool invite = content.value(QLatin1String("type")).toString() == QLatin1String("jamInvite");
        row[QStringLiteral("invite")] = invite;
        row[QStringLiteral("text")] = social::textAt(content, "text").value_or(QStringLiteral("Сообщение"));
        row[QStringLiteral("roomName")] = social::textAt(content, "roomName").value_or(QStringLiteral("Jam-комната"));
        row[QStringLiteral("roomCode")] = social::textAt(content, "roomCode").value_or(QString());
        // The full content travels with the row because join() reads the room code and password
        // from such a map, and the password has no entry of its own in the row.
        row[QStringLiteral("content")] = content.toVariantMap();
        out.append(row);
    }
    return out;
}

bool ConversationController::inRoom() const { return currentRoom().has_value(); }

// Display name, then username, then a general word for a chat, so the title is not blank when the
// record has no "user" object.
QString ConversationController::title() const {
    const QJsonObject user = m_conversation.value(QLatin1String("user")).toObject();
    return social::firstTextAt(user, {"displayName", "username"}).value_or(QStringLiteral("Чат"));
}

// Looks at the display name alone: for a user with just the username "ann" the title is "ann" and
// the initial is "?".
QString ConversationController::initial() const {
    const auto name = social::textAt(m_conversation.value(QLatin1String("user")).toObject(), "displayName");
    return name ? social::initialOf(*name) : QStringLiteral("?");
}

void ConversationController::load() { runLoad(); }

QCoro::Task<> ConversationController::runLoad() {
    // A timer tick that arrives while a fetch is still running is dropped, so a slow reply does
    // not pile up requests for the same messages.
    if (m_fetching || !m_timeline) co_return;
    QPointer<ConversationController> self(this);
    m_fetching = true;
    // since() limits the request to what the timeline does not have yet, and the reply is merged
    // into it instead of replacing it.
    const auto fetched = co_await communitySocial().fetchMessages(id(), m_timeline->since());
    if (!self) co_return;
    m_fetching = false;
    m_loading = false;
    if (fetched.ok()) {
        m_timeline->merge(*fetched.value);
        m_error.clear();
        Q_EMIT changed();
        // Comes after changed(), so the views have the new rows before they scroll. An empty reply
        // does not scroll; otherwise every poll would pull a user who is reading older messages
        // back to the end.
        if (!fetched.value->isEmpty()) Q_EMIT scrollToEnd();
    } else {
        // Messages already loaded stay, and so does the timer. The next fetch that succeeds clears
        // the error.
        m_error = CommunityController::failureText(fetched.error);
        Q_EMIT changed();
    }
}

// False means the text was not taken: it was blank, another message is still being sent, or no
// conversation is set. True means that sending has begun, not that it worked; a later failure
// hands the text back through restoreText().
bool ConversationController::send(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || m_sending || !m_timeline) return false;
    runSend(trimmed);
    return true;
}

QCoro::Task<> ConversationController::runSend(QString text) {
    QPointer<ConversationController> self(this);
    // Set before the first wait, so a second send() is refused from the moment the first one
    // returns.
    m_sending = true;
    Q_EMIT changed();
    const auto sent = co_await communitySocial().sendText(id(), text);
    if (!self) co_return;
    if (sent.ok()) {
        // The message returned by the service goes straight into the timeline, so it shows without
        // waiting for the next poll.
        m_timeline->appendSent(*sent.value);
    } else {
        Q_EMIT restoreText(text);
        m_error = CommunityController::failureText(sent.error);
    }
    m_sending = false;
    Q_EMIT changed();
}

void ConversationController::sendInvite() { runInvite(); }

QCoro::Task<> ConversationController::runInvite() {
    const auto room = currentRoom();
    // Does nothing outside a room or before a conversation is set. A failure here lands in
    // m_error, not in a toast.
    if (!room || !m_timeline) co_return;
    QPointer<ConversationController> self(this);
    const auto sent = co_await communitySocial().sendJamInvite(id(), room->password, room->code, room->displayName);
    if (!self) co_return;
    if (sent.ok()) m_timeline->appendSent(*sent.value);
    else m_error = CommunityController::failureText(sent.error);
    Q_EMIT changed();
}

void ConversationController::join(const QVariantMap& content) {
    const QJsonObject json = toJson(content);
    // The password stays optional: an invitation without one passes nullopt, not an empty string.
    // The final true lets a refused password lead to a question to the user.
    runJoin(social::textAt(json, "roomCode").value_or(QString()), social::textAt(json, "password"), true);
}

void ConversationController::joinWithPassword(const QString& roomCode, const QVariant& password) {
    // A null or invalid value and an empty string all count as no password given. No attempt is
    // made then, and the toast shows the link's last error, if it has one.
    const QString text = password.isNull() || !password.isValid() ? QString() : password.toString();
    if (text.isEmpty()) {
        const QString why = social::JamRoomLink::current().error();
        Q_EMIT toast(why.isEmpty() ? QStringLiteral("Не удалось войти в комнату") : why);
        return;
    }
    // With false, a second wrong password ends in a toast and does not raise the question again.
    runJoin(roomCode, text, false);
}

QCoro::Task<> ConversationController::runJoin(QString code, std::optional<QString> password, bool mayAsk) {
    QPointer<ConversationController> self(this);
    social::JamRoomLink& link = social::JamRoomLink::current();
    const bool joined = co_await link.joinFromInvite(code, password);
    if (!self) co_return;
    // The wrong password is recognised by its exact error text, so this string must stay the same
    // as the one JamRoomLink sets. If they differ, the user gets a plain toast and is not asked
    // for a password.
    if (!joined && mayAsk && link.error() == QLatin1String("Неверный пароль комнаты")) {
        Q_EMIT passwordRequested(code);
        co_return;
    }
    if (joined) Q_EMIT toast(QStringLiteral("Ты подключён к Jam-комнате"));
    else Q_EMIT toast(link.error().isEmpty() ? QStringLiteral("Не удалось войти в комнату") : link.error());
}

// ---- UserProfileController

UserProfileController::UserProfileController(QObject* parent) : QObject(parent) {
    connect(&communitySocial(), &SorvaneSocialService::changed, this, &UserProfileController::changed);
    connect(&social::JamRoomLink::current(), &social::JamRoomLink::changed, this, &UserProfileController::changed);
    // name() depends on the language, so a switch has to make the views read it again.
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &UserProfileController::changed);
}

// The record passed in can be shown at once, while a fuller one is fetched by id, or by username
// when there is no id. With neither, no fetch starts. The earlier fetched record and shown status
// are dropped because they belong to the user displayed before.
void UserProfileController::setUser(const QVariantMap& user) {
    m_given = toJson(user);
    m_fetched.reset();
    m_shownStatus.reset();
    Q_EMIT recordChanged();
    Q_EMIT changed();
    QString key = social::idOf(m_given);
    if (key.isEmpty()) key = social::textAt(m_given, "username").value_or(QString());
    if (!key.isEmpty()) fetch(key);
}

QCoro::Task<> UserProfileController::fetch(QString key) {
    QPointer<UserProfileController> self(this);
    m_loading = true;
    Q_EMIT changed();
    const auto reply = co_await communitySocial().profile(key);
    if (!self) co_return;
    if (reply.ok()) {
        // The reply wraps the record in a "profile" object. If the request fails or that field is
        // not an object, m_fetched is left as it was, and loading still ends.
        const QJsonValue profile = reply.value->value(QLatin1String("profile"));
        if (profile.isObject()) m_fetched = profile.toObject();
    }
    m_loading = false;
    Q_EMIT changed();
}

QString UserProfileController::name() const { return social::shownName(record(), english()); }
QString UserProfileController::handle() const { return social::textAt(record(), "username").value_or(QString()); }
QString UserProfileController::initial() const { return social::initialOf(name()); }
QString UserProfileController::avatarUrl() const {
    return SorvaneApiConfig::resolveUrl(social::textAt(record(), "avatarUrl").value_or(QString()));
}
QString UserProfileController::bannerUrl() const {
    return SorvaneApiConfig::resolveUrl(social::textAt(record(), "bannerUrl").value_or(QString()));
}
QString UserProfileController::bio() const { return social::textAt(record(), "bio").value_or(QString()); }
// A missing date and one that cannot be parsed both give an empty string.
QString UserProfileController::joined() const {
    const auto text = social::textAt(record(), "createdAt");
    const auto date = text ? social::parseProfileDate(*text) : std::nullopt;
    return date ? social::formatProfileDate(*date) : QString();
}
// Records may spell the key in camel case or with underscores; the camel-case one is tried first.
// The favourite track and the theme id are read in the same way.
QString UserProfileController::favoriteArtist() const {
    return social::firstTextAt(record(), {"favoriteArtist", "favorite_artist"}).value_or(QString());
}
QString UserProfileController::favoriteTrack() const {
    return social::firstTextAt(record(), {"favoriteTrack", "favorite_track"}).value_or(QString());
}
QString UserProfileController::listeningTime() const { return social::listeningTime(social::listeningSeconds(record())); }

namespace {
// A record that names no theme gets the service's default theme id.
social::ProfileTheme themeOf(const QJsonObject& record) {
    const auto id = social::firstTextAt(record, {"profileThemeId", "profile_theme_id"})
                        .value_or(QString::fromLatin1(SorvaneSocialService::kDefaultThemeId));
    return social::profileThemeFor(id, social::builtInProfileThemes());
}
}  // namespace

QString UserProfileController::themeName() const { return themeOf(record()).name; }
QColor UserProfileController::themePrimary() const { return themeOf(record()).primary; }
QColor UserProfileController::themeSecondary() const { return themeOf(record()).secondary; }

bool UserProfileController::isMe() const {
    // The friend and request lists are left empty because just the identity part of the answer is
    // used.
    return social::relationOf(record(), {}, {}, signedInUser()).isMe;
}
bool UserProfileController::isFriend() const {
    // m_shownStatus holds the outcome of an action taken on this page: "sent", "friend" or "none".
    // The extra comparison with "none" hides a friend removed here even while the service's list
    // still contains them. An unset status is not equal to "none", so it changes nothing.
    const SorvaneSocialService& s = communitySocial();
    return social::relationOf(record(), s.friends(), s.requests(), signedInUser(), m_shownStatus).isFriend &&
           m_shownStatus != QStringLiteral("none");
}
bool UserProfileController::hasIncomingRequest() const {
    const SorvaneSocialService& s = communitySocial();
    return social::relationOf(record(), s.friends(), s.requests(), signedInUser(), m_shownStatus).hasIncomingRequest;
}
bool UserProfileController::requestSent() const {
    const SorvaneSocialService& s = communitySocial();
    return social::relationOf(record(), s.friends(), s.requests(), signedInUser(), m_shownStatus).requestSent;
}
bool UserProfileController::inRoom() const { return currentRoom().has_value(); }

// The target is the username. The dialog form falls back to the display name for a record that has
// none.
void UserProfileController::addFriend(bool dialog) {
    if (m_busy) return;
    QString target = handle();
    if (dialog && target.isEmpty()) target = social::textAt(record(), "displayName").value_or(QString());
    runAdd(target, dialog);
}

QCoro::Task<> UserProfileController::runAdd(QString target, bool dialog) {
    QPointer<UserProfileController> self(this);
    // Read before the wait, because setUser() may switch the page to someone else meanwhile and
    // the toast must name the person who was asked.
    const QString shownName = name();
    if (dialog) {
        m_busy = true;
        Q_EMIT changed();
    }
    const auto added = co_await communitySocial().addFriend(target);
    if (!self) co_return;
    // The dialog form alone sets m_busy and records "sent"; the other form leaves the page's
    // status to the service's lists.
    if (dialog) {
        if (added.ok()) {
            m_shownStatus = QStringLiteral("sent");
            Q_EMIT toast(english() ? QStringLiteral("Friend request sent to ") + shownName + QLatin1Char('!')
                                   : QStringLiteral("Заявка в друзья отправлена ") + shownName + QLatin1Char('!'));
        } else {
            Q_EMIT toast(CommunityController::failureText(added.error));
        }
        m_busy = false;
    } else if (added.ok()) {
        Q_EMIT toast(QStringLiteral("Запрос в друзья отправлен"));
    }
    Q_EMIT changed();
}

void UserProfileController::acceptRequest() {
    // m_busy is shared with the dialog form of adding a friend, so the two cannot run at once from
    // the same page.
    if (m_busy) return;
    runAccept();
}

QCoro::Task<> UserProfileController::runAccept() {
    QPointer<UserProfileController> self(this);
    m_busy = true;
    Q_EMIT changed();
    // The record describes a user, not a request, so the id of the request to accept is looked up
    // in the service's list.
    const QString requestId = social::requestIdFor(record(), communitySocial().requests());
    const auto accepted = co_await communitySocial().respondToRequest(requestId, true);
    if (!self) co_return;
    // A failure leaves the status as it was, so the request stays on offer and can be accepted
    // again.
    if (accepted.ok()) m_shownStatus = QStringLiteral("friend");
    m_busy = false;
    Q_EMIT changed();
}

void UserProfileController::removeFriend(bool closeAfter) { runRemove(closeAfter); }

QCoro::Task<> UserProfileController::runRemove(bool closeAfter) {
    const QString id = social::idOf(record());
    if (id.isEmpty()) co_return;
    QPointer<UserProfileController> self(this);
    const auto removed = co_await communitySocial().removeFriend(id);
    if (!self) co_return;
    if (removed.ok() && closeAfter) {
        // Recorded before the page is asked to close, so isFriend() is already false if the views
        // read it again on the way out.
        m_shownStatus = QStringLiteral("none");
        Q_EMIT closeRequested();
    }
    Q_EMIT changed();
}

void UserProfileController::message() {
    // The conversation shows in the community window's chat list; nothing waits for it here.
    communitySocial().openConversation(social::idOf(record()));
    Q_EMIT closeRequested();
}

void UserProfileController::inviteToJam() { runInvite(); }

QCoro::Task<> UserProfileController::runInvite() {
    const QString id = social::idOf(record());
    if (id.isEmpty()) co_return;
    co_await sendRoomInvite(this, id, name());
}

void UserProfileController::playFavoriteTrack(bool dialog) {
    const QString query = favoriteTrack().trimmed();
    // A second click is ignored while a search started outside the dialog is still running, as
    // that form alone sets m_starting.
    if (query.isEmpty() || m_starting) return;
    runPlay(query, dialog);
}

QCoro::Task<> UserProfileController::runPlay(QString query, bool dialog) {
    QPointer<UserProfileController> self(this);
    ServiceTree* tree = ServiceTree::current();
    YouTubeMusicApi* youTube = tree ? tree->get<YouTubeMusicApi>() : nullptr;
    // Checked before m_starting is set. Leaving after that point would keep the flag on and block
    // every later attempt.
    if (!youTube) co_return;
    if (!dialog) {
        m_starting = true;
        Q_EMIT changed();
    }
    const QList<Track> tracks = co_await youTube->searchTracks(query, 1);
    if (!self) co_return;
    m_starting = false;
    Q_EMIT changed();
    if (tracks.isEmpty()) co_return;
    // The tree is asked for again because it may have been replaced or destroyed during the
    // search; the pointer taken before the wait must not be used here.
    QPointer<ServiceTree> liveTree = ServiceTree::current();
    if (auto* player = liveTree ? liveTree->get<AudioPlayerService>() : nullptr) {
        player->playTrack(tracks.first());
        Q_EMIT toast(QStringLiteral("Включаем: ") + tracks.first().artist + QStringLiteral(" - ") + tracks.first().title);
    }
}

// ---- MyProfileController

MyProfileController::MyProfileController(QObject* parent) : QObject(parent) {
    // This page is drawn from four sources: the social service, the account, the listening
    // statistics and the language. The getters keep no copies, so a change in any of them has to
    // be passed on for the views to read again.
    connect(&communitySocial(), &SorvaneSocialService::changed, this, &MyProfileController::changed);
    connect(&SorvaneAccountService::instance(), &SorvaneAccountService::changed, this, &MyProfileController::changed);
    connect(&ListeningStatsService::instance(), &ListeningStatsService::changed, this, &MyProfileController::changed);
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &MyProfileController::changed);
}

namespace {
// Points into the account service's own record, so it holds just until the user changes. Fetch it
// anew for each use and don't keep it across a wait.
const SorvaneUser* accountUser() {
    const auto& user = SorvaneAccountService::instance().currentUser();
    return user ? &*user : nullptr;
}
}  // namespace

bool MyProfileController::signedIn() const { return accountUser() != nullptr; }
QString MyProfileController::displayName() const { return accountUser() ? accountUser()->displayName : QString(); }
QString MyProfileController::handle() const { return accountUser() ? accountUser()->username : QString(); }
QString MyProfileController::initial() const {
    const QString name = displayName();
    return name.isEmpty() ? QString() : social::initialOf(name);
}
QString MyProfileController::avatarUrl() const { return accountUser() ? accountUser()->avatarUrl() : QString(); }
// True for a local path whose file is gone. Anything beginning with "http", which covers "https",
// is taken as a web address and not looked up on disk, and an empty address counts as no avatar,
// not a missing one.
bool MyProfileController::avatarMissingFile() const {
    const QString url = avatarUrl();
    return !url.isEmpty() && !url.startsWith(QLatin1String("http")) && !QFileInfo::exists(url);
}
QString MyProfileController::bio() const { return accountUser() ? accountUser()->bio : QString(); }
// Unlike the avatar and bio, the banner comes from the social profile, which may not be loaded
// yet. Until then, or when the field is not a string, the result is empty.
QString MyProfileController::bannerUrl() const {
    const auto& profile = communitySocial().myProfile();
    if (!profile) return QString();
    const QJsonValue banner = profile->value(QLatin1String("bannerUrl"));
    return banner.isString() ? SorvaneApiConfig::resolveUrl(banner.toString()) : QString();
}
int MyProfileController::friendCount() const { return int(communitySocial().friends().size()); }
QString MyProfileController::joined() const {
    return accountUser() ? social::formatProfileDate(accountUser()->createdAt) : QString();
}
QString MyProfileController::listeningTime() const { return ListeningStatsService::instance().formattedListeningTime(); }
QString MyProfileController::favoriteArtist() const { return ListeningStatsService::instance().favoriteArtist(); }
QString MyProfileController::favoriteTrack() const { return ListeningStatsService::instance().favoriteTrack(); }
bool MyProfileController::hasFavoriteArtist() const { return ListeningStatsService::instance().hasFavoriteArtist(); }
bool MyProfileController::hasFavoriteTrack() const { return ListeningStatsService::instance().hasFavoriteTrack(); }

namespace {
QVariantMap themeValue(const social::ProfileTheme& theme) {
    return {{QStringLiteral("id"), theme.id},
            {QStringLiteral("name"), theme.name},
            {QStringLiteral("primary"), theme.primary},
            {QStringLiteral("secondary"), theme.secondary},
            {QStringLiteral("preset"), theme.isPreset()}};
}
}  // namespace

QVariantMap MyProfileController::theme() const {
    return themeValue(social::profileThemeFor(communitySocial().profileThemeId(), social::builtInProfileThemes()));
}

QVariantList MyProfileController::themes() const {
    QVariantList out;
    for (const social::ProfileTheme& theme : social::builtInProfileThemes()) out.append(themeValue(theme));
    return out;
}

// Falls back to the default id while no theme is stored, so a theme list can mark a current entry.
QString MyProfileController::currentThemeId() const {
    return communitySocial().profileThemeId().value_or(QString::fromLatin1(SorvaneSocialService::kDefaultThemeId));
}

void MyProfileController::setTheme(const QString& id) {
    communitySocial().setProfileTheme(id);
    // The toast needs a readable name, and the view passes just the id, so the name is looked up
    // among the built-in themes.
    const QString name = social::profileThemeFor(id, social::builtInProfileThemes()).name;
    Q_EMIT themeStored();
    Q_EMIT toast(QStringLiteral("Тема профиля изменена на \"") + name + QLatin1Char('"'), 2000);
}

namespace {
QStringList bannerPatterns() {
    return {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"), QStringLiteral("*.webp"),
            QStringLiteral("*.gif")};
}
}  // namespace

void MyProfileController::uploadBanner() { runBanner(); }

QCoro::Task<> MyProfileController::runBanner() {
    QPointer<MyProfileController> self(this);
    QList<FilePicker::Filter> filters;
    filters.append(FilePicker::Filter{QStringLiteral("Images"), bannerPatterns()});
    const QString title = english() ? QStringLiteral("Banner") : QStringLiteral("Баннер");
    const QStringList picked = co_await FilePicker::instance().pickFiles(title, filters, false);
    // Picking nothing ends quietly, with no toast and no upload.
    if (!self || picked.isEmpty() || picked.first().isEmpty()) co_return;
    const auto uploaded = co_await communitySocial().uploadBanner(picked.first());
    if (!self) co_return;
    if (uploaded.ok()) Q_EMIT toast(QStringLiteral("Баннер загружен на сервер"), 4000);
    else Q_EMIT toast(CommunityController::failureText(uploaded.error), 4000);
}

void MyProfileController::uploadAvatar(const QString& framedPath) {
    if (!framedPath.isEmpty()) runAvatar(framedPath);
}

QCoro::Task<> MyProfileController::runAvatar(QString path) {
    QPointer<MyProfileController> self(this);
    const bool ok = co_await SorvaneAccountService::instance().uploadAvatar(path);
    if (!self) co_return;
    // The error text matters only when the upload failed; if the service gives none, a fixed
    // message takes its place.
    const QString error = SorvaneAccountService::instance().errorText();
    Q_EMIT toast(ok ? QStringLiteral("Аватар загружен на сервер")
                    : (error.isEmpty() ? QStringLiteral("Не удалось загрузить аватар") : error),
                 4000);
}

void MyProfileController::setFavoriteArtist(const QString& text) {
    // Trimmed before storing, so a field holding nothing but spaces is stored as an empty string.
    ListeningStatsService::instance().setFavoriteArtist(text.trimmed());
}
void MyProfileController::setFavoriteTrack(const QString& text) {
    ListeningStatsService::instance().setFavoriteTrack(text.trimmed());
}

QString MyProfileController::nowPlayingText() const {
    ServiceTree* tree = ServiceTree::current();
    // isMade() is asked before get(), so showing the profile does not reach for a player that has
    // not been made yet.
    if (!tree || !tree->isMade<AudioPlayerService>()) return QString();
    auto* player = tree->get<AudioPlayerService>();
    if (!player || !player->currentTrack()) return QString();
    return player->currentTrack()->artist + QStringLiteral(" - ") + player->currentTrack()->title;
}

QStringList MyProfileController::likedTrackTexts() const {
    QStringList out;
    for (const Track& track : FavoritesManager::instance().favorites()) {
        // Stops at 20, so a long list of favourites yields its first 20 entries in the manager's
        // order.
        if (out.size() == 20) break;
        out << track.artist + QStringLiteral(" - ") + track.title;
    }
    return out;
}

QStringList MyProfileController::favoriteArtistNames() const {
    QStringList out;
    for (const SoundCloudUser& artist : FavoriteArtistsManager::instance().artists()) out << artist.username;
    return out;
}

}  // namespace sorvane
