import QtQuick
import Velquor

// The player screen: the waiting view until a first configuration is on screen, then the content view.
Item {
    id: root

    required property PlayerScreen screen

    PlayerWaitingView {
        anchors.fill: parent
        waiting: root.screen.waiting
        visible: !root.screen.showsContent
    }
    PlayerContentView {
        anchors.fill: parent
        screen: root.screen
        visible: root.screen.showsContent
    }
}
