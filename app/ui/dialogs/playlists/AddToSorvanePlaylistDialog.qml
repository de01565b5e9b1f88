import QtQuick
import QtQuick.Controls
import Sorvane

// One track, or a list of tracks, into one of the user's own playlists (offline or cloud); a new
// playlist can be made for them on the way, and a single track taken out of a playlist that holds it.
Popup {
    id: dialog
    objectName: "addToPlaylistDialog"

    // The floating message after an add or a remove (ok false: a failure).
    signal notice(string text, bool ok)
    readonly property alias controller: controller
    readonly property bool en: ShellLanguage.isEn
    readonly property color accent: ShellAppearance.accent
    readonly property color textColor: "#f2f2f5"
    readonly property color mutedColor: Qt.rgba(1, 1, 1, 0.55)
    property var pendingNotice: null


    // tracks: Track values (or maps of their fields); defaultTitle names a playlist made from here.
    function show(tracks, defaultTitle) {
        pendingNotice = null;
        controller.start(tracks || [], defaultTitle || "");
        open();
    }
    function createPlaylist(offline) {
        if (controller.busy) return;
        createDialog.show({ defaultOffline: offline, initialTitle: controller.defaultTitle });
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 440
    height: Math.min(body.implicitHeight, 520, parent ? parent.height - 40 : 520)
    padding: 0
    modal: true
    focus: true
    // The barrier closes it even while busy; a result that comes later shows nothing.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: controller.shown = true
    onClosed: {
        controller.shown = false;
        if (pendingNotice) dialog.notice(pendingNotice.text, pendingNotice.ok);
        pendingNotice = null;
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.65) }
    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.95; to: 1; duration: 220; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 } }

    AddToPlaylistController {
        id: controller
        onDone: (message, ok) => { dialog.pendingNotice = { text: message, ok: ok }; dialog.close(); }
    }
    CreateSorvanePlaylistDialog {
        id: createDialog
        onFinished: (playlist) => { if (playlist && dialog.opened) controller.addToCreated(playlist); }
        onNotice: (text) => dialog.notice(text, true)
    }

    background: Rectangle {
        radius: 22
        color: Qt.rgba(0.07, 0.07, 0.09, 0.97)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.09)
    }

    contentItem: Column {
        id: body
        padding: 22
        spacing: 14
        readonly property real innerWidth: dialog.width - 2 * padding

        // Header.
        Item {
            width: body.innerWidth
            height: 46
            SorvaneLogo {
                id: logo
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                size: 40
                glow: true
            }
            Column {
                anchors.left: logo.right
                anchors.leftMargin: 12
                anchors.right: closeButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "addToPlaylistTitle"
                    width: parent.width
                    text: controller.title
                    elide: Text.ElideRight
                    // The Russian title is long: it shrinks a little before it elides.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 14
                    color: dialog.textColor
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "addToPlaylistSubtitle"
                    width: parent.width
                    text: controller.subtitle
                    elide: Text.ElideRight
                    color: dialog.mutedColor
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                }
            }
            ShellIconButton {
                id: closeButton
                objectName: "addToPlaylistClose"
                visible: !controller.busy
                anchors.right: parent.right
                anchors.top: parent.top
                size: 32
                iconSize: 16
                icon: "account/close"
                iconColor: dialog.mutedColor
                hoverFill: Qt.rgba(0.5, 0.5, 0.5, 0.18)
                onClicked: dialog.close()
            }
        }

        // Signed out with nothing offline yet: an offline playlist, or the sign-in.
        Rectangle {
            objectName: "offlineCard"
            visible: controller.showOfflineCard
            width: body.innerWidth
            height: offlineColumn.implicitHeight + 32
            radius: 16
            color: Qt.rgba(1, 1, 1, 0.04)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
            Column {
                id: offlineColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 10
                Text {
                    text: ShellLanguage.pick("Создать оффлайн-плейлист", "Create Offline Playlist")
                    color: dialog.textColor
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: ShellLanguage.pick("Вы можете создать локальный оффлайн-плейлист прямо на этом ПК, либо войти в аккаунт для облачной синхронизации.",
                                    "You can create local offline playlists directly on this device, or sign in to sync with cloud.")
                    color: dialog.mutedColor
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                }
                Row {
                    width: parent.width
                    spacing: 10
                    AccountButton {
                        objectName: "createOfflineButton"
                        width: (parent.width - 10) / 2
                        text: ShellLanguage.pick("Создать оффлайн", "Create Offline")
                        onClicked: dialog.createPlaylist(true)
                    }
                    AccountButton {
                        objectName: "offlineCardSignIn"
                        width: (parent.width - 10) / 2
                        filled: false
                        text: ShellLanguage.pick("Войти", "Sign In")
                        onClicked: { dialog.close(); NavigationService.showAccountSignIn(); }
                    }
                }
            }
        }

        // Progress of a running save.
        Rectangle {
            objectName: "addProgress"
            visible: !controller.showOfflineCard && controller.busy
            width: body.innerWidth
            height: 62
            radius: 14
            color: Qt.rgba(dialog.accent.r, dialog.accent.g, dialog.accent.b, 0.10)
            AccountSpinner {
                id: progressSpinner
                x: 14
                y: 12
                size: 16
                color: dialog.accent
                running: controller.busy
            }
            Text {
                objectName: "addProgressStatus"
                anchors.left: progressSpinner.right
                anchors.leftMargin: 10
                anchors.right: percent.left
                anchors.rightMargin: 8
                y: 11
                text: controller.status
                elide: Text.ElideRight
                color: dialog.textColor
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
            }
            Text {
                id: percent
                objectName: "addProgressPercent"
                anchors.right: parent.right
                anchors.rightMargin: 14
                y: 11
                text: controller.percentText
                color: dialog.accent
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
                font.weight: Font.Bold
            }
            Rectangle {
                x: 14
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 14
                width: parent.width - 28
                height: 5
                radius: 2.5
                color: Qt.rgba(1, 1, 1, 0.10)
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, controller.progress))
                    height: parent.height
                    radius: parent.radius
                    color: dialog.accent
                    Behavior on width { NumberAnimation { duration: 180 } }
                }
            }
        }

        // Create a new one.
        Rectangle {
            objectName: "createNewPlaylistRow"
            visible: !controller.showOfflineCard
            width: body.innerWidth
            height: 54
            radius: 14
            opacity: controller.busy ? 0.5 : 1
            color: createMouse.containsMouse && !controller.busy ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(1, 1, 1, 0.03)
            border.width: 1
            border.color: Qt.rgba(dialog.accent.r, dialog.accent.g, dialog.accent.b, 0.35)
            Rectangle {
                id: plusTile
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 38
                height: 38
                radius: 10
                color: Qt.rgba(dialog.accent.r, dialog.accent.g, dialog.accent.b, 0.18)
                SvgIcon {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    source: "qrc:/sorvane/icons/cloud_playlists/plus.svg"
                    color: dialog.accent
                }
            }
            Text {
                anchors.left: plusTile.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: ShellLanguage.pick("Создать новый плейлист", "Create new playlist")
                color: dialog.textColor
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            MouseArea {
                id: createMouse
                anchors.fill: parent
                hoverEnabled: true
                enabled: !controller.busy
                cursorShape: Qt.PointingHandCursor
                onClicked: dialog.createPlaylist(false)
            }
        }

        Text {
            objectName: "noPlaylistsText"
            visible: !controller.showOfflineCard && controller.rows.length === 0
            width: body.innerWidth
            topPadding: 16
            bottomPadding: 16
            horizontalAlignment: Text.AlignHCenter
            text: ShellLanguage.pick("У вас пока нет плейлистов.\nСоздайте свой первый плейлист выше!",
                            "No playlists yet.\nCreate your first playlist above!")
            color: dialog.mutedColor
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
        }

        ListView {
            id: list
            objectName: "playlistRows"
            visible: !controller.showOfflineCard && controller.rows.length > 0
            width: body.innerWidth
            height: Math.min(contentHeight, 520 - 2 * body.padding - 46 - 54 - 2 * body.spacing
                             - (controller.busy ? 62 + body.spacing : 0))
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: controller.rows
            ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                objectName: "playlistRow_" + index
                width: list.width
                height: 54
                radius: 12
                opacity: controller.busy && !modelData.working ? 0.5 : 1
                color: rowMouse.containsMouse && !controller.busy ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
                NetworkImageView {
                    id: cover
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 38
                    height: 38
                    radius: 8
                    source: row.modelData.coverUrl
                    placeholder: coverPlaceholder
                    errorFallback: coverPlaceholder
                }
                Component {
                    id: coverPlaceholder
                    Rectangle {
                        radius: 8
                        color: "#23232b"
                        SvgIcon {
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            source: "qrc:/sorvane/icons/album.svg"
                            color: Qt.rgba(1, 1, 1, 0.45)
                        }
                    }
                }
                Column {
                    anchors.left: cover.right
                    anchors.leftMargin: 12
                    anchors.right: trailing.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Row {
                        width: parent.width
                        spacing: 6
                        Text {
                            objectName: "rowTitle"
                            width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 6 : 0))
                            text: row.modelData.title
                            elide: Text.ElideRight
                            color: dialog.textColor
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                        Rectangle {
                            id: badge
                            visible: row.modelData.offline
                            anchors.verticalCenter: parent.verticalCenter
                            width: badgeText.implicitWidth + 10
                            height: 16
                            radius: 5
                            color: Qt.rgba(1, 1, 1, 0.10)
                            Text {
                                id: badgeText
                                anchors.centerIn: parent
                                text: ShellLanguage.pick("ОФФЛАЙН", "OFFLINE")
                                color: Qt.rgba(1, 1, 1, 0.7)
                                font.family: ShellAppearance.fontFamily
                                font.pixelSize: 9
                                font.weight: Font.Bold
                            }
                        }
                    }
                    Text {
                        objectName: "rowSubtitle"
                        width: parent.width
                        text: row.modelData.subtitle
                        elide: Text.ElideRight
                        color: row.modelData.added ? dialog.accent : dialog.mutedColor
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 12
                    }
                }
                Item {
                    id: trailing
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    AccountSpinner {
                        anchors.centerIn: parent
                        visible: row.modelData.working
                        size: 18
                        color: dialog.accent
                    }
                    SvgIcon {
                        anchors.fill: parent
                        visible: !row.modelData.working
                        source: row.modelData.added ? "qrc:/sorvane/icons/cloud_playlists/check_circle.svg"
                                                    : "qrc:/sorvane/icons/cloud_playlists/plus.svg"
                        color: row.modelData.added ? dialog.accent : dialog.mutedColor
                    }
                }
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: !controller.busy
                    cursorShape: Qt.PointingHandCursor
                    onClicked: controller.tapRow(row.modelData.id)
                }
            }
        }
    }
}
