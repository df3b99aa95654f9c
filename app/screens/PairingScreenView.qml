import QtQuick
import Velquor

// Placeholder pairing screen until the pairing form lands.
Rectangle {
    required property PairingScreen screen

    color: Theme.pageBackground

    Text {
        anchors.centerIn: parent
        text: "ربط الشاشة بالخادم"
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 40
        font.bold: true
    }
}
