import QtQuick

// What a picture shows when it cannot be shown: a black box with a broken-picture outline in its middle.
Rectangle {
    color: "black"

    BrokenPictureIcon {
        anchors.centerIn: parent
        size: 42
        opacity: 0.24
    }
}
