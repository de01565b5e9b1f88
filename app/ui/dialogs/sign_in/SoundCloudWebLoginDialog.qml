import QtQuick
import Sorvane

// The SoundCloud sign-in page in the embedded browser: closes with {"oauth_token", "datadome"?} or null.
WebSignInDialog {
    objectName: "soundCloudWebLoginDialog"
    service: WebSignInController.SoundCloud
}
