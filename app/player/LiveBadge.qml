import QtQuick
import Velquor

// The "live" pill: a white dot and the stream's title on red, with a soft shadow.
Item {
    id: badge

    required property string title

    objectName: "liveBadge"
    width: pill.width
    height: pill.height

    SoftShadow {
        anchors.fill: pill
        radius: pill.radius
        blur: 8
        color: Qt.rgba(0, 0, 0, 0.38)
    }
    Rectangle {
        id: pill
        width: row.implicitWidth + 24
        height: row.implicitHeight + 12
        radius: 20
        color: Qt.rgba(220 / 255, 38 / 255, 38 / 255, 0.9)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.24)

        Row {
            id: row
            x: 12
            y: 6
            spacing: 6

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: badge.title
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.bold: true
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
