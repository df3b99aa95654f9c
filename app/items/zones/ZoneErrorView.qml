import QtQuick
import Velquor

// What a zone shows when its picture or video cannot be shown: a broken picture in amber, the message,
// and the zone's address below it when it has one.
Rectangle {
    id: box

    required property string message
    required property string url

    color: Qt.rgba(15 / 255, 23 / 255, 42 / 255, 1)

    Column {
        anchors.centerIn: parent
        width: box.width - 24

        BrokenPictureIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 36
            color: Qt.rgba(1, 193 / 255, 7 / 255, 1)
        }
        Item { width: 1; height: 8 }
        Text {
            width: parent.width
            text: box.message
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: box.message
        }
        Item { width: 1; height: 4; visible: box.url !== "" }
        Text {
            width: parent.width
            visible: box.url !== ""
            text: box.url
            color: Qt.rgba(1, 1, 1, 0.24)
            font.family: Theme.fontFamily
            font.pixelSize: 10
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: box.url
        }
    }
}
