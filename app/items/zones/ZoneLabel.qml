import QtQuick
import Velquor

// The small pill over a zone: a speaker and the zone's name. The zone with the sound shows the speaker
// with waves and a light green edge; the others a dimmed, crossed-out speaker.
Rectangle {
    id: pill

    required property string text
    required property bool withSound

    readonly property color soundColor: "#69F0AE"

    width: row.implicitWidth + 16
    height: row.implicitHeight + 6
    radius: 8
    color: Qt.rgba(0, 0, 0, 0.65)
    border.width: 1
    border.color: pill.withSound ? pill.soundColor : Qt.rgba(1, 1, 1, 0.12)

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 4

        ZoneSpeakerIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 13
            withSound: pill.withSound
            color: pill.withSound ? pill.soundColor : Qt.rgba(1, 1, 1, 0.38)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 10
            font.bold: true
            Accessible.role: Accessible.StaticText
            Accessible.name: pill.text
        }
    }
}
