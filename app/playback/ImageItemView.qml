import QtQuick
import Velquor

// A picture item, full screen, centred and clipped, with the current fit.
Rectangle {
    id: root

    required property ImageItem view

    color: "black"
    clip: true

    Image {
        anchors.fill: parent
        source: root.view.url
        asynchronous: true
        cache: true
        fillMode: root.view.fillMode
        sourceSize.width: Math.max(root.width, 1)
        sourceSize.height: Math.max(root.height, 1)
    }
}
