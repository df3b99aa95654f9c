import QtQuick
import QtQuick.Shapes

// The four snack bar icons, drawn as vector shapes so they do not depend on an icon font.
Item {
    id: icon

    property string kind: "info"
    property color color: "white"

    width: 20
    height: 20

    Shape {
        anchors.fill: parent
        visible: icon.kind === "check"
        ShapePath {
            strokeColor: icon.color
            strokeWidth: 3
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: 3; startY: 10.5
            PathLine { x: 8; y: 15.5 }
            PathLine { x: 17; y: 5 }
        }
    }
    Shape {
        anchors.fill: parent
        visible: icon.kind === "warning"
        ShapePath {
            strokeColor: icon.color
            strokeWidth: 2
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            startX: 10; startY: 1.5
            PathLine { x: 19; y: 18 }
            PathLine { x: 1; y: 18 }
            PathLine { x: 10; y: 1.5 }
        }
    }
    Text {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: icon.kind === "warning" ? 2 : 0
        visible: icon.kind !== "check"
        text: icon.kind === "info" ? "i" : "!"
        color: icon.color
        font.pixelSize: icon.kind === "warning" ? 12 : 16
        font.bold: true
        font.family: "DejaVu Sans"
    }
}
