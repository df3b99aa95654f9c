import QtQuick
import QtMultimedia
import Velquor

// A picture or a video filling the screen, on black. The video is placed by its view object (fit and
// natural size decided there) and clipped to the box.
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
        value: output.videoSink
    }

    // A video item has no picture: its empty address requests nothing.
    SignageNetworkImage {
        anchors.fill: parent
        visible: !root.view.isVideo
        services: root.view.images
        url: root.view.isVideo ? "" : root.view.url
        fit: root.view.fit
    }

    VideoOutput {
        id: output

        visible: root.view.isVideo && root.view.showsVideo
        x: root.view.videoRect.x
        y: root.view.videoRect.y
        width: root.view.videoRect.width
        height: root.view.videoRect.height
        fillMode: VideoOutput.Stretch
    }
}
