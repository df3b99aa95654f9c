import QtQuick
import Velquor

// Placeholder brand splash until the animated one lands.
Rectangle {
    id: view

    required property SplashScreen screen

    color: Theme.pageBackground

    Column {
        anchors.centerIn: parent
        spacing: 16

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Quvex"
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 72
            font.weight: Font.ExtraBold
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "نظام العرض الرقمي الذكي"
            color: "#94A3B8"
            font.family: Theme.fontFamily
            font.pixelSize: 28
        }
    }

    Text {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        text: view.screen.makerWebAddress
        color: "#64748B"
        font.family: Theme.fontFamily
        font.pixelSize: 18
    }
}
