/*
 * Joins the QML views to the listening-room service: one part condenses the room into what the
 * player bar shows, the other holds the rooms dialog's form state and runs its requests. Room data
 * is not cached for display; getters rebuild it from the service when QML rereads a property after
 * a change signal. The create, join and invitation requests are coroutines that note the opening
 * number before they wait and touch the dialog afterwards only if the controller is alive, open
 * and still in that same opening. Calling open() therefore resets the form, and close()
 * invalidates whatever is still waiting.
 */
#include "jam_room_dialog.h"

#include "core/account/sorvane_account_service.h"
#include "core/jam/jam_service.h"
#include "core/platform/qml_singleton.h"
#include "core/service_tree/service_tree.h"
#include "core/social/social_profile.h"
#include "core/social/sorvane_social_service.h"
#include "ui/theme/shell_language.h"

#include <QClipboard>
#include <QGuiApplication>

namespace sorvane {

namespace {

SorvaneSocialService& roomsSocial() {
    // The tree is asked on each call, so a service registered there takes precedence as soon as it
    // exists; without a tree or an entry the process-wide instance serves.
    if (ServiceTree* tree = ServiceTree::current()) {
        if (auto* service = tree->get<SorvaneSocialService>()) return *service;
    }
    return SorvaneSocialService::instance();
}

QString membersText(int count, int maxMembers) {
    // A limit of 0 means no limit, so only the count is shown: 3 members with a limit of 8 give "3
    // / 8", with a limit of 0 just "3".
    return maxMembers > 0 ? QStringLiteral("%1 / %2").arg(count).arg(maxMembers) : QString::number(count);
}

QVariantMap trackMap(const std::optional<Track>& track) {
    // No track gives an empty map, so the view has no title or artist key to read and goes by the
    // separate hasTrack flag.
    if (!track) return {};
    return {{QStringLiteral("title"), track->title},
            {QStringLiteral("artist"), track->artist},
            {QStringLiteral("artworkUrl"), track->artworkUrl}};
}

// The avatar placeholder: "  anna" gives "A", and a blank name gives "?", so the result is never
// empty.
QString letterOf(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

QString friendName(const QJsonObject& record) {
    // The first non-empty key wins: an empty displayName with username "kira" gives "kira". A
    // missing or non-string value reads as an empty string and falls through to the generic word
    // below.
    for (const char* key : {"displayName", "username"}) {
        const QString value = record.value(QLatin1String(key)).toString();
        if (!value.isEmpty()) return value;
    }
    return QStringLiteral("Друг");
}

}  // namespace

JamService& roomsJam() {
    if (ServiceTree* tree = ServiceTree::current()) {
        if (auto* service = tree->get<JamService>()) return *service;
    }
    return JamService::instance();
}

JamService* JamServiceForeign::create(QQmlEngine*, QJSEngine*) {
    // QML gets the very object the C++ code reads through roomsJam(), so both see one room state.
    // The engine arguments go unused because nothing is constructed here.
    return qmlSingleton(&roomsJam());
}

// ---- the player bar's status

JamBarStatus JamBarStatus::of(const std::optional<JamRoomState>& room, bool isHost, bool english) {
    JamBarStatus status;
    // A room state without a code counts as no room; only the tooltip is filled then and the other
    // fields keep their defaults.
    status.inRoom = room && !room->code.isEmpty();
    if (!status.inRoom) {
        status.tooltip = english ? QStringLiteral("Listen Together (Sorvane Jam)")
                                 : QStringLiteral("Совместное прослушивание (Sorvane Jam)");
        return status;
    }
    status.code = room->code;
    status.memberCount = static_cast<int>(room->members.size());
    status.tooltip = english ? QStringLiteral("Sorvane Jam: room %1 (%2 listeners)").arg(status.code).arg(status.memberCount)
                             : QStringLiteral("Sorvane Jam: комната %1 (%2 слушат.)").arg(status.code).arg(status.memberCount);
    // An empty stalledBy is treated like a missing one, so the banner falls back to the list of
    // buffering names instead of showing a bare "@".
    const bool stalled = room->stalledBy.has_value() && !room->stalledBy->isEmpty();
    // Both conditions are needed: the room must be in the buffering state and someone must be
    // known to be late. The single stalled name wins over the list; without it, names "a" and "b"
    // are joined as "a, b".
    status.bannerVisible = room->playbackState == QLatin1String(JamRoomState::kBuffering)
                           && (stalled || !room->bufferingUsernames.isEmpty());
    if (status.bannerVisible) {
        const QString who = stalled ? *room->stalledBy : room->bufferingUsernames.join(QStringLiteral(", "));
        status.bannerText = QStringLiteral("Синхронная пауза: ожидаем загрузку трека у @%1...").arg(who);
        // Resuming is offered only together with the banner, to the host or to guests the room
        // lets control playback.
        status.canResume = isHost || room->allowGuestControl;
    }
    return status;
}

JamRoomStatus::JamRoomStatus(QObject* parent) : QObject(parent) {
    connect(&roomsJam(), &JamService::changed, this, &JamRoomStatus::changed);
    // The tooltip depends on the interface language as well as on the room, so a language switch
    // must make QML reread the properties too.
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &JamRoomStatus::changed);
}

JamBarStatus JamRoomStatus::status() const {
    const JamService& jam = roomsJam();
    // Built anew for each property read, so there is no stored copy that could lag behind the
    // service.
    return JamBarStatus::of(jam.room(), jam.isHost(), ShellLanguage::instance().isEn());
}

void JamRoomStatus::resume() { roomsJam().requestResume(); }

// ---- the rooms dialog

JamRoomDialogController::JamRoomDialogController(QObject* parent) : QObject(parent) {
    connect(&roomsJam(), &JamService::changed, this, &JamRoomDialogController::changed);
}

QString JamRoomDialogController::failureText(const QString& text) {
    // The prefix is 11 characters long, its trailing space included, so "Bad state: room is full"
    // becomes "room is full". Text without it passes unchanged; altering the prefix means altering
    // the number.
    return text.startsWith(QLatin1String("Bad state: ")) ? text.mid(11) : text;
}

QString JamRoomDialogController::defaultRoomName(const QString& displayName, bool english) {
    // Without a display name the product title stands in. "Kira" gives "Kira's Room" in English
    // and "Комната Kira" otherwise.
    if (displayName.isEmpty()) return QStringLiteral("Sorvane Jam");
    return english ? displayName + QStringLiteral("'s Room") : QStringLiteral("Комната ") + displayName;
}

QString JamRoomDialogController::bannerError() const {
    // The dialog's own error hides the service's for as long as it is set; once it is reset, the
    // service's current text shows through.
    if (m_error) return failureText(*m_error);
    return failureText(roomsJam().errorText());
}

bool JamRoomDialogController::inRoom() const { return roomsJam().isInRoom(); }
bool JamRoomDialogController::isHost() const { return roomsJam().isHost(); }
int JamRoomDialogController::latencyMs() const { return roomsJam().latencyMsInt(); }
// Counts the service's publicRooms(), while the list shown comes from filteredPublicRooms(), so
// the two can differ during a search.
int JamRoomDialogController::publicRoomCount() const { return static_cast<int>(roomsJam().publicRooms().size()); }
bool JamRoomDialogController::loadingPublicRooms() const { return roomsJam().isLoadingPublicRooms(); }

QVariantMap JamRoomDialogController::room() const {
    const auto& room = roomsJam().room();
    if (!room) return {};
    const int count = static_cast<int>(room->members.size());
    return {{QStringLiteral("code"), room->code},
            {QStringLiteral("displayName"), room->displayName()},
            {QStringLiteral("hostUserId"), room->hostUserId},
            {QStringLiteral("playbackState"), room->playbackState},
            {QStringLiteral("hasTrack"), room->hasTrack()},
            {QStringLiteral("track"), trackMap(room->currentTrack)},
            {QStringLiteral("allowGuestControl"), room->allowGuestControl},
            {QStringLiteral("isPublic"), room->isPublic},
            {QStringLiteral("hasPassword"), room->hasPassword},
            {QStringLiteral("maxMembers"), room->maxMembers},
            {QStringLiteral("memberCount"), count},
            {QStringLiteral("membersText"), membersText(count, room->maxMembers)}};
}

QVariantList JamRoomDialogController::members() const {
    const JamService& jam = roomsJam();
    const auto& room = jam.room();
    if (!room) return {};
    const QString me = jam.myUserIdText();
    const bool host = jam.isHost();
    QVariantList out;
    for (const JamParticipant& member : room->members) {
        // An empty own id matches nobody, so a member whose id is also empty is not mistaken for
        // the user.
        const bool isMe = !me.isEmpty() && member.userId == me;
        out.append(QVariantMap{{QStringLiteral("userId"), member.userId},
                               {QStringLiteral("username"), member.username},
                               {QStringLiteral("avatarUrl"), member.avatarUrlText()},
                               {QStringLiteral("letter"), letterOf(member.username)},
                               {QStringLiteral("state"), member.state},
                               {QStringLiteral("waiting"), member.isWaiting()},
                               {QStringLiteral("playing"), member.state == QLatin1String("playing")},
                               {QStringLiteral("isMe"), isMe},
                               // The room's host id decides; the member's own flag is not consulted.
                               {QStringLiteral("isRoomHost"), member.userId == room->hostUserId},
                               {QStringLiteral("canKick"), host && !isMe}});
    }
    return out;
}

QVariantList JamRoomDialogController::publicRooms() const {
    QVariantList out;
    for (const JamPublicRoom& room : roomsJam().filteredPublicRooms()) {
        out.append(QVariantMap{{QStringLiteral("code"), room.code},
                               {QStringLiteral("displayName"), room.displayName()},
                               {QStringLiteral("hostUsername"), room.hostUsername},
                               {QStringLiteral("hasPassword"), room.hasPassword},
                               {QStringLiteral("displayMembers"), room.displayMembers()},
                               {QStringLiteral("isFull"), room.maxMembers > 0 && room.memberCount >= room.maxMembers},
                               {QStringLiteral("hasTrack"), room.hasTrack()},
                               {QStringLiteral("track"), trackMap(room.currentTrack)},
                               {QStringLiteral("playbackState"), room.playbackState}});
    }
    return out;
}

QVariantList JamRoomDialogController::friends() const {
    QVariantList out;
    for (const QJsonObject& record : m_friends) {
        const QString name = friendName(record);
        const QString username = record.value(QStringLiteral("username")).toString();
        out.append(QVariantMap{{QStringLiteral("id"), social::idOf(record)},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("username"), username},
                               {QStringLiteral("avatarUrl"), record.value(QStringLiteral("avatarUrl")).toString()},
                               {QStringLiteral("letter"), letterOf(name)},
                               {QStringLiteral("invited"), m_invited.contains(social::idOf(record))},
                               {QStringLiteral("record"), record.toVariantMap()}});
    }
    return out;
}

void JamRoomDialogController::open() {
    // Raising the number first cuts off requests from an earlier opening. That is what allows
    // m_busy to be cleared below: a late result of an old request can no longer change the flag or
    // the error of this opening.
    ++m_opening;
    m_open = true;
    m_tab = 0;
    m_search.clear();
    m_roomPassword.clear();
    m_isPublic = true;
    m_passwordProtected = false;
    m_memberLimit = 0;
    m_code.clear();
    m_joinPassword.clear();
    m_busy = false;
    m_error.reset();
    m_inviteOpen = false;
    // The service keeps its filter for the process; a fresh, empty field shows the whole list.
    roomsJam().setPublicRoomsFilter({});
    roomsJam().fetchPublicRooms();
    QString displayName;
    if (const auto& user = SorvaneAccountService::instance().currentUser()) displayName = user->displayName;
    m_roomName = defaultRoomName(displayName, ShellLanguage::instance().isEn());
    Q_EMIT stateChanged();
    Q_EMIT inviteChanged();
}

void JamRoomDialogController::close() {
    // A repeated close neither raises the number nor emits. The busy flag, the error and the tab
    // are left as they are, since open() resets them before the next use.
    if (!m_open) return;
    ++m_opening;
    m_open = false;
    m_roomName.clear();
    m_roomPassword.clear();
    m_code.clear();
    m_joinPassword.clear();
    m_search.clear();
    m_inviteOpen = false;
    m_friends.clear();
    m_invited.clear();
    Q_EMIT stateChanged();
    Q_EMIT inviteChanged();
}

void JamRoomDialogController::selectTab(int tab) {
    // Out-of-range values are clamped to the three tabs: -1 becomes 0 and 7 becomes 2.
    m_tab = qBound(0, tab, 2);
    m_error.reset();
    Q_EMIT stateChanged();
    // bannerError is notified by changed, not stateChanged, so clearing the error needs this
    // second signal.
    Q_EMIT changed();
}

void JamRoomDialogController::selectTabKeepingError(int tab) {
    m_tab = qBound(0, tab, 2);
    Q_EMIT stateChanged();
}

void JamRoomDialogController::setSearch(const QString& text) {
    // Returning on equal text keeps a two-way binding from echoing the same value back and
    // filtering again.
    if (text == m_search) return;
    m_search = text;
    roomsJam().setPublicRoomsFilter(text);
    // This refreshes the search field only. publicRooms is notified by changed, which arrives here
    // from the service.
    Q_EMIT stateChanged();
}

void JamRoomDialogController::refreshRooms() { roomsJam().fetchPublicRooms(); }

void JamRoomDialogController::create() {
    if (m_busy) return;
    runCreate();
}

QCoro::Task<> JamRoomDialogController::runCreate() {
    // The view may destroy the controller during the wait. The guard lives in the coroutine's
    // frame and has to be tested before any member is read.
    QPointer<JamRoomDialogController> self(this);
    const int opening = m_opening;
    // A QCoro task runs at once up to its first suspension, so the flag is set before create()
    // returns and a second click is refused.
    m_busy = true;
    m_error.reset();
    Q_EMIT stateChanged();
    Q_EMIT changed();
    JamCreateRoomOptions options;
    options.isPublic = m_isPublic;
    options.maxMembers = m_memberLimit;
    // A blank name or password leaves the option at its default. Switching protection on with only
    // spaces as the password therefore sends none.
    if (const QString name = m_roomName.trimmed(); !name.isEmpty()) options.name = name;
    if (m_passwordProtected) {
        if (const QString password = m_roomPassword.trimmed(); !password.isEmpty()) options.password = password;
    }
    const bool sent = co_await roomsJam().createRoom(options);
    // The order matters: self is tested first because m_open and m_opening are members. The number
    // catches a dialog closed and opened again during the wait, which m_open alone would miss.
    if (!self || !m_open || m_opening != opening) co_return;
    m_busy = false;
    // The error is copied so that it stays in the banner until the next tab choice, attempt or
    // opening, whatever the service's own error does meanwhile.
    if (!sent && roomsJam().error()) m_error = roomsJam().error();
    Q_EMIT stateChanged();
    Q_EMIT changed();
}

void JamRoomDialogController::joinByCode() {
    const QString code = m_code.trimmed();
    if (code.isEmpty() || m_busy) return;
    const QString password = m_joinPassword.trimmed();
    runJoin(code, password.isEmpty() ? std::nullopt : std::optional<QString>(password), true);
}

void JamRoomDialogController::pasteCode() {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return;
    // Codes are normalised on pasting: " ab12 " becomes "AB12". A typed code is only trimmed, in
    // joinByCode.
    m_code = text.trimmed().toUpper();
    Q_EMIT stateChanged();
}

void JamRoomDialogController::joinPublic(const QString& code) {
    if (m_busy) return;
    runJoin(code, std::nullopt, true);
}

void JamRoomDialogController::joinWithPassword(const QString& code, const QString& password) {
    if (m_busy) return;
    const QString trimmed = password.trimmed();
    // The prompt's join leaves the dialog's own error alone: the service's shows while it holds.
    runJoin(code, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed), false);
}

// The arguments are taken by value because the coroutine outlives its caller's statement;
// references to the caller's strings could dangle after the wait.
QCoro::Task<> JamRoomDialogController::runJoin(QString code, std::optional<QString> password, bool copyError) {
    QPointer<JamRoomDialogController> self(this);
    const int opening = m_opening;
    m_busy = true;
    // With copyError false the dialog's error is neither cleared here nor set after the wait.
    if (copyError) m_error.reset();
    Q_EMIT stateChanged();
    Q_EMIT changed();
    const bool sent = co_await roomsJam().joinRoom(code, password);
    if (!self || !m_open || m_opening != opening) co_return;
    m_busy = false;
    if (copyError && !sent && roomsJam().error()) m_error = roomsJam().error();
    Q_EMIT stateChanged();
    Q_EMIT changed();
}

void JamRoomDialogController::copyCode() {
    const auto& room = roomsJam().room();
    if (!room) return;
    QGuiApplication::clipboard()->setText(room->code);
    Q_EMIT notice(ShellLanguage::instance().pick(QStringLiteral("Код комнаты скопирован в буфер обмена"),
                                                 QStringLiteral("Room code copied to clipboard")),
                  kNoticeMs);
}

void JamRoomDialogController::leave() {
    roomsJam().leaveRoom();
    // Only asks the view to close; the dialog's fields are cleared when close() is called.
    Q_EMIT closeRequested();
}

void JamRoomDialogController::kick(const QString& userId) { roomsJam().kickMember(userId); }

void JamRoomDialogController::setGuestControl(bool allow) { roomsJam().toggleGuestControl(allow); }

void JamRoomDialogController::openInvite() { runOpenInvite(); }

QCoro::Task<> JamRoomDialogController::runOpenInvite() {
    QPointer<JamRoomDialogController> self(this);
    const int opening = m_opening;
    // A copy, not a reference: the room may change or vanish during the refresh, and the sheet
    // should invite to the one it was opened for.
    const auto room = roomsJam().room();
    if (!room) co_return;
    SorvaneSocialService& social = roomsSocial();
    // Friends are fetched only when the service has none yet; otherwise the sheet opens without
    // waiting.
    if (social.friends().isEmpty()) co_await social.refresh();
    if (!self || !m_open || m_opening != opening) co_return;
    m_inviteRoom = room;
    // The marks belong to one showing of the sheet, so a friend invited earlier can be invited
    // again.
    m_invited.clear();
    m_friends = social.friends();
    m_inviteOpen = true;
    Q_EMIT inviteChanged();
}

void JamRoomDialogController::closeInvite() {
    m_inviteOpen = false;
    m_invited.clear();
    Q_EMIT inviteChanged();
}

void JamRoomDialogController::invite(const QVariantMap& friendRecord) {
    // Reverses the toVariantMap() of friends(), giving the record back with the fields idOf and
    // friendName read.
    runInvite(QJsonObject::fromVariantMap(friendRecord));
}

QCoro::Task<> JamRoomDialogController::runInvite(QJsonObject friendRecord) {
    QPointer<JamRoomDialogController> self(this);
    const int opening = m_opening;
    if (!m_inviteRoom) co_return;
    // The room the sheet opened on, even when the user has left it since.
    const JamRoomState room = *m_inviteRoom;
    // Read before the waits as well, so the password is the one the service held when the
    // invitation was started.
    const std::optional<QString> password = roomsJam().roomPassword();
    const QString id = social::idOf(friendRecord);
    SorvaneSocialService& social = roomsSocial();
    const auto conversation = co_await social.openConversation(id);
    QString failure;
    if (conversation.ok()) {
        // Sending needs the conversation's value, so it is tried only once that call succeeded.
        // Either failure ends up in the same text.
        const auto sent = co_await social.sendJamInvite(*conversation.value, password, room.code, room.displayName());
        if (!sent.ok()) failure = sent.error;
    } else {
        failure = conversation.error;
    }
    // Closing the dialog does not recall the invitation; by now it has been sent or has failed,
    // and only the mark and the notice are dropped.
    if (!self || !m_open || m_opening != opening) co_return;
    if (!failure.isEmpty()) {
        Q_EMIT notice(failureText(failure), kNoticeMs);
        co_return;
    }
    // If the sheet was closed meanwhile its marks are already cleared, and adding one would leave
    // a stale entry. The notice below still appears, as the dialog itself is open.
    if (m_inviteOpen) {
        m_invited.insert(id);
        Q_EMIT inviteChanged();
    }
    Q_EMIT notice(QStringLiteral("Приглашение отправлено в чат с %1!").arg(friendName(friendRecord)), kNoticeMs);
}

}  // namespace sorvane
