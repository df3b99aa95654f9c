import QtQuick
import Velquor

// One place of a split screen: the zone's content under its label, or the placeholder of a missing
// zone. A tap anywhere on a zone gives it the sound and goes no further into the zone's content.
Item {
    id: place

    required property ZoneCell cell

    x: place.cell.rect.x
    y: place.cell.rect.y
    width: place.cell.rect.width
    height: place.cell.rect.height
    clip: true

    Rectangle {
        anchors.fill: parent
        visible: place.cell.slot === null
        color: "#0F172A"

        Text {
            anchors.centerIn: parent
            text: place.cell.placeholderText
            color: Qt.rgba(1, 1, 1, 0.24)
            font.family: Theme.fontFamily
            font.pixelSize: 12
            Accessible.role: Accessible.StaticText
            Accessible.name: place.cell.placeholderText
        }
    }

    // A fresh drawing for every slot: a slot replaced by a redraw does not hand its pictures on.
    Repeater {
        model: place.cell.slot ? [place.cell.slot] : []

        ZoneMediaSlotView {
            required property ZoneMediaSlot modelData

            anchors.fill: parent
            slot: modelData
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: place.cell.slot !== null
        onClicked: place.cell.requestSound()
    }

    ZoneLabel {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 8
        anchors.rightMargin: 8
        visible: place.cell.slot !== null
        text: place.cell.label
        withSound: place.cell.withSound
    }
}
