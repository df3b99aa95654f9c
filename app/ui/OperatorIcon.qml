import QtQuick
import QtQuick.Shapes

// The line icons of the operator screens, drawn on a 24-unit grid and scaled to `size`, so they follow
// any colour without an icon font.
Item {
    id: icon

    property string name: "globe"
    property color color: "white"
    property real size: 24
    property real lineWidth: 2

    readonly property var paths: ({
        "globe": "M 12 2 A 10 10 0 1 0 12 22 A 10 10 0 1 0 12 2 M 2 12 L 22 12 M 12 2 C 8.5 6 8.5 18 12 22 M 12 2 C 15.5 6 15.5 18 12 22",
        "tv": "M 4 6 L 20 6 Q 22 6 22 8 L 22 16 Q 22 18 20 18 L 4 18 Q 2 18 2 16 L 2 8 Q 2 6 4 6 M 8 21 L 16 21 M 9 2.5 L 12 5.5 L 15 2.5",
        "lock": "M 6 11 L 18 11 Q 20 11 20 13 L 20 20 Q 20 22 18 22 L 6 22 Q 4 22 4 20 L 4 13 Q 4 11 6 11 M 7.5 11 L 7.5 7.5 A 4.5 4.5 0 0 1 16.5 7.5 L 16.5 11 M 12 15 L 12 18",
        "error": "M 12 2 A 10 10 0 1 0 12 22 A 10 10 0 1 0 12 2 M 12 7 L 12 13 M 12 16.5 L 12 17",
        "check": "M 12 2 A 10 10 0 1 0 12 22 A 10 10 0 1 0 12 2 M 7.5 12 L 10.5 15 L 16.5 9",
        "link": "M 10 14 A 4.2 4.2 0 0 0 16 14 L 19.5 10.5 A 4.2 4.2 0 0 0 13.5 4.5 L 12 6 M 14 10 A 4.2 4.2 0 0 0 8 10 L 4.5 13.5 A 4.2 4.2 0 0 0 10.5 19.5 L 12 18",
        "gear": "M 12 8.5 A 3.5 3.5 0 1 0 12 15.5 A 3.5 3.5 0 1 0 12 8.5 M 12 2 L 12 5 M 12 19 L 12 22 M 2 12 L 5 12 M 19 12 L 22 12 M 4.9 4.9 L 7 7 M 17 17 L 19.1 19.1 M 4.9 19.1 L 7 17 M 17 7 L 19.1 4.9 M 12 5 A 7 7 0 1 0 12 19 A 7 7 0 1 0 12 5",
        "cloudSync": "M 7 18 A 4.5 4.5 0 0 1 6.5 9 A 6 6 0 0 1 18 8.5 A 4.8 4.8 0 0 1 17.5 18 M 9 14.5 A 3.2 3.2 0 0 1 15 13 M 15 13 L 15.3 10.8 M 15 13 L 12.8 12.6 M 15 17 A 3.2 3.2 0 0 1 9 18.5 M 9 18.5 L 8.7 20.7 M 9 18.5 L 11.2 18.9",
        "restore": "M 4 12 A 8 8 0 1 0 6.4 6.3 M 6.4 6.3 L 6.4 2.5 M 6.4 6.3 L 10.2 6.3 M 12 7.5 L 12 12 L 15 14",
        "network": "M 12 3 L 12 9 M 9 3 L 15 3 L 15 9 L 9 9 Z M 12 9 L 12 14 M 4 14 L 20 14 M 4 14 L 4 17 M 20 14 L 20 17 M 12 14 L 12 17 M 2 17 L 6 17 L 6 21 L 2 21 Z M 10 17 L 14 17 L 14 21 L 10 21 Z M 18 17 L 22 17 L 22 21 L 18 21 Z",
        "arrowForward": "M 20 12 L 4 12 M 10 6 L 4 12 L 10 18",
        "close": "M 6 6 L 18 18 M 18 6 L 6 18",
        "expandMore": "M 6 9 L 12 15 L 18 9",
        "expandLess": "M 6 15 L 12 9 L 18 15",
        "copy": "M 9 9 L 19 9 Q 20 9 20 10 L 20 20 Q 20 21 19 21 L 9 21 Q 8 21 8 20 L 8 10 Q 8 9 9 9 M 5 15 L 4.5 15 Q 4 15 4 14 L 4 4.5 Q 4 4 4.5 4 L 14 4 Q 15 4 15 5 L 15 5.5",
        "refresh": "M 20 12 A 8 8 0 1 1 17.7 6.3 M 20 4 L 20 8.5 L 15.5 8.5",
        "pin": "M 4 6 L 20 6 Q 22 6 22 8 L 22 16 Q 22 18 20 18 L 4 18 Q 2 18 2 16 L 2 8 Q 2 6 4 6 M 7 10.8 A 1.2 1.2 0 1 0 7 13.2 A 1.2 1.2 0 1 0 7 10.8 M 12 10.8 A 1.2 1.2 0 1 0 12 13.2 A 1.2 1.2 0 1 0 12 10.8 M 17 10.8 A 1.2 1.2 0 1 0 17 13.2 A 1.2 1.2 0 1 0 17 10.8"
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
