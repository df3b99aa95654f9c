import QtQuick
import Velquor

// A picture or a video filling the screen, on black. The video is placed by its view object (fit and
// natural size decided there) and clipped to the box; its output is borrowed from the window's pool
// and handed back as soon as the view is discarded.
Rectangle {
    id: root

    required property SingleMedia view

    color: "black"
    clip: true

    Binding {
        target: root.view
        property: "viewSize"
        value: Qt.size(root.width, root.height)
    }
    Binding {
        target: root.view
        property: "videoSink"
        value: surface.videoSink
    }

    // A video item has no picture: its empty address requests nothing.
    SignageNetworkImage {
        objectName: "singleMediaPicture"
        anchors.fill: parent
        visible: !root.view.isVideo
        services: root.view.images
        url: root.view.isVideo ? "" : root.view.url
        fit: root.view.fit
        turn: root.view.turn
    }

    VideoSurface {
        id: surface

        active: root.view.isVideo && !root.view.discarded
        visible: root.view.isVideo && root.view.showsVideo
        x: root.view.videoRect.x
        y: root.view.videoRect.y
        width: root.view.videoRect.width
        height: root.view.videoRect.height
    }
}
