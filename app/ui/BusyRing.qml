import QtQuick
import QtQuick.Shapes

// The small spinning ring a busy button shows instead of its icon or label.
Item {
    id: ring

    property real size: 18
    property real lineWidth: 2
    property color color: "white"

    width: size
    height: size

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: ring.color
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.size / 2
                centerY: ring.size / 2
                radiusX: (ring.size - ring.lineWidth) / 2
                radiusY: radiusX
                startAngle: 0
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            running: ring.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
