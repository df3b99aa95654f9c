import QtQuick
import Velquor

// One zone's content, filling its slot on black: the announcement card of a text zone, the page of a
// web zone, the picture of an image zone, or the video of a video zone (its thumbnail until it is
// open, the error view when it cannot be). What is shown and where the video lies is decided by the
// slot; the video output is borrowed from the window's pool when the video begins to open and handed
// back as soon as the slot is discarded. Parts that a zone does not show are not made at all (a
// repeater over nothing or over the one object they draw).
Rectangle {
    id: root

    required property ZoneMediaSlot slot

    color: "black"
    clip: true

    Binding {
        target: root.slot
        property: "viewSize"
        value: Qt.size(root.width, root.height)
    }
    Binding {
        target: root.slot
        property: "videoSink"
        value: surface.videoSink
    }

    // A text zone's card and a web zone's page draw themselves with their own views, as full screen.
    Repeater {
        model: root.slot.contentView ? [root.slot.contentView] : []

        Loader {
            id: content

            required property ItemView modelData

            anchors.fill: parent
            Component.onCompleted: content.setSource(content.modelData.viewUrl, { view: content.modelData })
        }
    }

    Repeater {
        model: root.slot.kind === ZoneMediaSlot.Image ? [root.slot] : []

        ZoneImageView {
            required property ZoneMediaSlot modelData

            anchors.fill: parent
            slot: modelData
        }
    }

    Repeater {
        model: root.slot.thumbnailUrl !== "" ? [root.slot] : []

        SignageNetworkImage {
            required property ZoneMediaSlot modelData

            anchors.fill: parent
            services: modelData.images
            url: modelData.thumbnailUrl
            fit: modelData.thumbnailFit
            errorView: Component {
                Rectangle { color: "black" }
            }
        }
    }

    VideoSurface {
        id: surface

        active: root.slot.wantsOutput && !root.slot.discarded
        visible: root.slot.showsVideo
        x: root.slot.videoRect.x
        y: root.slot.videoRect.y
        width: root.slot.videoRect.width
        height: root.slot.videoRect.height
    }

    Repeater {
        model: root.slot.failed ? [root.slot] : []

        ZoneErrorView {
            required property ZoneMediaSlot modelData

            anchors.fill: parent
            message: modelData.videoErrorMessage
            url: modelData.url
        }
    }
}
