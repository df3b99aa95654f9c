import QtQuick
import Velquor

// The stand-in for content whose view comes later: a dark face with a small caption.
Rectangle {
    id: root

    required property PlaceholderItem view

    color: "#020617"

    Text {
        anchors.centerIn: parent
        text: root.view.caption
        color: Qt.rgba(1, 1, 1, 0.24)
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
}
