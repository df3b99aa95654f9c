import QtQuick
import Velquor

// A split screen: its places as the layout arranges them, black dividers between, on a near-black
// page; or the notice that the set has no zones. Every place and line comes from the MultiZoneLayout.
Rectangle {
    id: root

    required property MultiZoneLayout view

    color: "#020617"
    clip: true

    Binding {
        target: root.view
        property: "viewSize"
        value: Qt.size(root.width, root.height)
    }

    Text {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !root.view.hasZones
        text: root.view.emptyNotice
        color: Qt.rgba(1, 1, 1, 0.7)
        font.family: Theme.fontFamily
        font.pixelSize: 18
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.view.emptyNotice
    }

    Repeater {
        model: root.view.cells

        ZoneCellView {
            required property ZoneCell modelData

            cell: modelData
        }
    }

    Repeater {
        model: root.view.dividers

        Rectangle {
            required property rect modelData

            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            color: "black"
        }
    }
}
