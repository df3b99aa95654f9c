import QtQuick
import Velquor

// The content layer: the views of the ContentLayer in their order (fading out below, current on top),
// or the notice of an empty playlist. A view that is new to a playlist fades in over the cross-fade; a
// retiring one fades out; the content layer discards it afterwards. A view made ahead of its turn stays
// hidden until it is let go, then fades in like any other.
Item {
    id: root

    required property ContentLayer contentLayer

    Text {
        anchors.centerIn: parent
        visible: root.contentLayer.mode === ContentLayer.EmptyNotice
        text: root.contentLayer.emptyNotice
        color: Qt.rgba(1, 1, 1, 0.38)
        font.family: Theme.fontFamily
        font.pixelSize: 18
    }

    Repeater {
        model: root.contentLayer.views

        Loader {
            id: host

            required property ItemView view
            property bool entered: !host.view.fadesIn

            anchors.fill: parent
            opacity: host.view.retiring || host.view.held || !host.entered ? 0 : 1
            Behavior on opacity {
                NumberAnimation {
                    duration: host.view.fadeDurationMs
                    easing.type: Easing.Linear
                }
            }
            Component.onCompleted: {
                host.setSource(host.view.viewUrl, { view: host.view });
                host.entered = true;
            }
        }
    }
}
