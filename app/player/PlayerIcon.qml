import QtQuick
import QtQuick.Shapes

// Line icons of the player screen (sync, gear and the three fit modes) on a 24-unit grid.
Item {
    id: icon

    property string name: "sync"
    property color color: "white"
    property real size: 24
    property real lineWidth: 2

    readonly property var paths: ({
        "sync": "M 19.5 9 A 8 8 0 0 0 5 7.5 M 5 3.5 L 5 7.5 L 9 7.5 M 4.5 15 A 8 8 0 0 0 19 16.5 M 19 20.5 L 19 16.5 L 15 16.5",
        "gear": "M 12 8.5 A 3.5 3.5 0 1 0 12 15.5 A 3.5 3.5 0 1 0 12 8.5 M 12 2 L 12 5 M 12 19 L 12 22 M 2 12 L 5 12 M 19 12 L 22 12 M 4.9 4.9 L 7 7 M 17 17 L 19.1 19.1 M 4.9 19.1 L 7 17 M 17 7 L 19.1 4.9 M 12 5 A 7 7 0 1 0 12 19 A 7 7 0 1 0 12 5",
        "fitScreen": "M 3 8 L 3 3 L 8 3 M 16 3 L 21 3 L 21 8 M 21 16 L 21 21 L 16 21 M 8 21 L 3 21 L 3 16 M 7 8 L 17 8 L 17 16 L 7 16 Z",
        "aspectRatio": "M 4 5 L 20 5 Q 22 5 22 7 L 22 17 Q 22 19 20 19 L 4 19 Q 2 19 2 17 L 2 7 Q 2 5 4 5 M 6 11 L 6 9 L 9 9 M 18 13 L 18 15 L 15 15",
        "fullScreen": "M 3 9 L 3 3 L 9 3 M 15 3 L 21 3 L 21 9 M 21 15 L 21 21 L 15 21 M 9 21 L 3 21 L 3 15"
    })

    width: size
    height: size

    Shape {
        width: 24
        height: 24
        scale: icon.size / 24
        transformOrigin: Item.TopLeft
        antialiasing: true

        ShapePath {
            strokeColor: icon.color
            strokeWidth: icon.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: icon.paths[icon.name] || "" }
        }
    }
}
