import QtQuick
import Velquor

// A picture item, full screen on black, centred and clipped with the current fit.
Rectangle {
    id: root

    required property ImageItem view

    color: "black"
    clip: true

    SignageNetworkImage {
        anchors.fill: parent
        services: root.view.images
        url: root.view.url
        fit: root.view.fit
    }
}
