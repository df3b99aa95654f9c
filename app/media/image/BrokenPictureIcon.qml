import QtQuick
import QtQuick.Shapes

// A picture frame with its sun, torn along a zigzag: what a picture that cannot be shown leaves behind.
// Drawn on a 24-point grid and scaled to `size`, which is also the room it takes.
Item {
    id: icon

    property real size: 24
    property color color: "white"

    implicitWidth: icon.size
    implicitHeight: icon.size

    Shape {
        width: 24
        height: 24
        scale: icon.size / 24
        transformOrigin: Item.TopLeft
        antialiasing: true

        ShapePath {
            strokeColor: icon.color
            strokeWidth: 1.6
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg {
                path: "M 3 11.5 L 3 5 Q 3 3 5 3 L 19 3 Q 21 3 21 5 L 21 9.5 L 18 11 L 14.5 8 L 10.5 11.5 L 7 8.5 Z "
                      + "M 3 15.5 L 7 12.3 L 10.5 15.3 L 14.5 11.8 L 18 14.8 L 21 13.3 L 21 19 Q 21 21 19 21 "
                      + "L 5 21 Q 3 21 3 19 Z "
                      + "M 16.8 4.6 A 1.2 1.2 0 1 0 16.8 7 A 1.2 1.2 0 1 0 16.8 4.6"
            }
        }
    }
}
