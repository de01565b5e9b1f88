import QtQuick
import QtQuick.Layouts
import Sorvane

// No sections and nothing loading: what fills the page and a way to the popular tracks.
Rectangle {
    id: box
    objectName: "homeEmptyState"
    property HomeScreenController controller
    readonly property bool english: ShellLanguage.isEn
    readonly property color primary: ShellAppearance.theme.accent

    implicitHeight: column.implicitHeight + 56
    radius: 20
    color: Qt.rgba(0, 0, 0, 0.32)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.06)

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        spacing: 10
        SvgIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            source: "qrc:/sorvane/icons/browse/music_list.svg"
            color: Qt.rgba(1, 1, 1, 0.4)
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: box.english ? "Not enough data for recommendations yet" : "Пока мало данных для рекомендаций"
            color: "white"
            font.pixelSize: 16
            font.weight: Font.DemiBold
            font.family: ShellAppearance.fontFamily
            wrapMode: Text.WordWrap
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: box.english ? "Like your favorite songs or search for artists to fill your recommendations"
                              : "Поставьте лайк любимым трекам или найдите авторов через поиск, чтобы наполнить этот экран персональной музыкой"
            color: Qt.rgba(1, 1, 1, 0.55)
            font.pixelSize: 13
            font.family: ShellAppearance.fontFamily
            wrapMode: Text.WordWrap
        }
        Rectangle {
            objectName: "fetchPopularButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            Layout.preferredWidth: fetchLabel.implicitWidth + 32
            Layout.preferredHeight: 36
            radius: 18
            color: fetchArea.containsMouse ? Qt.rgba(box.primary.r, box.primary.g, box.primary.b, 0.3)
                                           : Qt.rgba(box.primary.r, box.primary.g, box.primary.b, 0.2)
            Text {
                id: fetchLabel
                anchors.centerIn: parent
                text: box.english ? "Fetch Popular Songs" : "Подобрать популярное"
                color: "white"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                font.family: ShellAppearance.fontFamily
            }
            MouseArea {
                id: fetchArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: box.controller.refresh()
            }
        }
    }
}
