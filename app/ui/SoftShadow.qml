import QtQuick

// A soft shadow behind a rounded box: rings of the box's shape that grow by `blur` and fade out,
// which reads as a blurred shadow without shader effects (the software renderer draws it too).
Item {
    id: shadow

    property color color: Qt.rgba(0, 0, 0, 0.45)
    property real radius: 0
    property real blur: 32
    property real offsetY: 0
    property int steps: 8

    // One entry per ring, innermost first: how far it reaches beyond the box and how strong it is.
    readonly property var rings: Array.from({ length: steps }, (_, i) => ({
        grow: blur * (i + 1) / steps / 2,
        radius: radius + blur * (i + 1) / steps / 2,
        offsetY: offsetY,
        color: Qt.rgba(color.r, color.g, color.b, color.a * 2 / (steps + 1) * (1 - i / steps))
    }))

    Repeater {
        model: shadow.rings

        Rectangle {
            required property var modelData

            x: -modelData.grow
            y: modelData.offsetY - modelData.grow
            width: parent.width + 2 * modelData.grow
            height: parent.height + 2 * modelData.grow
            radius: modelData.radius
            color: modelData.color
        }
    }
}
