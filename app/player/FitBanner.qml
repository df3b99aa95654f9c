import QtQuick
import Velquor

// The short notice after a double tap changed the fit: icon and text in a glowing pill.
Item {
    id: banner

    property string text
    property string iconName

    width: pill.width
    height: pill.height

    SoftShadow {
        anchors.fill: pill
        radius: pill.radius
        blur: 18
        color: Qt.rgba(0, 229 / 255, 1, 0.35)
    }
    Rectangle {
        id: pill
        width: row.implicitWidth + 36
        height: row.implicitHeight + 18
        radius: height / 2
        color: Qt.rgba(0.01, 0.02, 0.05, 0.92)
        border.width: 1.5
        border.color: "#00E5FF"

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 10

            PlayerIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: banner.iconName
                color: "#00E5FF"
                size: 20
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: banner.text
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.bold: true
            }
        }
    }
}
