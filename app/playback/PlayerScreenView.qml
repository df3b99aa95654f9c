import QtQuick
import Velquor

// Placeholder player screen until playback lands.
Rectangle {
    required property PlayerScreen screen

    color: "black"

    Text {
        anchors.centerIn: parent
        text: "في انتظار المحتوى"
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 40
    }
}
