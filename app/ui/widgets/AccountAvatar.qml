import QtQuick
import Sorvane

// The account's avatar at the foot of the navigation rail: opens the profile when signed in,
// the sign-in dialog otherwise.
Item {
    id: avatar

    // displayName, username, avatarUrl (as the server gives it); empty: no user.
    property var user: ShellServices.currentUser
    property bool hasToken: ShellServices.hasAccountToken
    readonly property bool signedIn: user !== undefined && user !== null && (user.username || user.displayName) ? true : false
    readonly property color accent: ShellAppearance.theme.accent
    readonly property bool hovered: mouse.containsMouse
    readonly property string initial: {
        if (!signedIn) return "";
        const name = user.displayName && user.displayName.length > 0 ? user.displayName : (user.username || "");
        return name.length > 0 ? name.charAt(0).toUpperCase() : "";
    }
    signal tapped()

    width: 34
    height: 34

    LazyGlow {
        anchors.fill: circle
        shown: avatar.signedIn
        glowRadius: 8
        spread: 0
        cornerRadius: circle.radius + glowRadius
        color: Qt.rgba(avatar.accent.r, avatar.accent.g, avatar.accent.b, 0.35)
    }

    Rectangle {
        id: circle
        anchors.fill: parent
        radius: width / 2
        color: avatar.signedIn ? Qt.rgba(avatar.accent.r, avatar.accent.g, avatar.accent.b, 0.20) : "#18181c"
        border.width: avatar.signedIn ? 1.8 : 1.2
        border.color: avatar.signedIn ? Qt.rgba(avatar.accent.r, avatar.accent.g, avatar.accent.b, 0.80)
                                      : Qt.rgba(1, 1, 1, 0.18)

        SvgIcon {
            anchors.centerIn: parent
            visible: !avatar.signedIn
            width: 16
            height: 16
            source: "qrc:/sorvane/icons/person.svg"
            color: "#6e6e73"
        }
        Text {
            anchors.centerIn: parent
            visible: avatar.signedIn && picture.status !== NetworkImageLoader.Ready
            text: avatar.initial
            color: "#ffffff"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
            font.weight: Font.Bold
        }
        NetworkImageView {
            id: picture
            anchors.fill: parent
            anchors.margins: circle.border.width
            visible: avatar.signedIn && status === NetworkImageLoader.Ready
            source: avatar.signedIn && avatar.user.avatarUrl ? ShellServices.resolveMediaUrl(avatar.user.avatarUrl) : ""
            radius: width / 2
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            avatar.tapped();
            // Signed in, the community window (its profile holds the editor).
            if (avatar.signedIn && avatar.hasToken) NavigationService.showCommunity();
            else NavigationService.showAccountSignIn();
        }
    }

    LazyToolTip {
        shown: avatar.hovered
        delay: 400
        text: avatar.signedIn ? (avatar.user.displayName || "") + " (@" + (avatar.user.username || "") + ")"
                              : ShellLanguage.pick("Войти в Sorvane", "Sign in to Sorvane")
    }
}
