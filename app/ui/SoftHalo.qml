import QtQuick
import QtQuick.Shapes

// A round soft light: a radial gradient that is `color` up to `solidStop`, half as strong at
// `halfStop` and gone at `radius`. Drawn without shader effects, so the software renderer shows it too.
Shape {
    id: halo

    property color color: "cyan"
    property real radius: 100
    property real solidStop: 0.5
    property real halfStop: 0.75

    width: 2 * radius
    height: 2 * radius

    ShapePath {
        strokeWidth: -1
        strokeColor: "transparent"
        fillGradient: RadialGradient {
            centerX: halo.radius
            centerY: halo.radius
            centerRadius: halo.radius
            focalX: halo.radius
            focalY: halo.radius
            GradientStop { position: 0; color: halo.color }
            GradientStop { position: halo.solidStop; color: halo.color }
            GradientStop { position: halo.halfStop; color: Qt.rgba(halo.color.r, halo.color.g, halo.color.b, halo.color.a / 2) }
            GradientStop { position: 1; color: "transparent" }
        }
        startX: 0; startY: 0
        PathLine { x: halo.width; y: 0 }
        PathLine { x: halo.width; y: halo.height }
        PathLine { x: 0; y: halo.height }
        PathLine { x: 0; y: 0 }
    }
}
