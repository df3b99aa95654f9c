import QtQuick
import QtQuick.Shapes

// The badge icons of announcements, line drawings on a 24-unit grid scaled to `size`.
Item {
    id: icon

    property string key: "megaphone"
    property color color: "white"
    property real size: 20

    readonly property var paths: ({
        "megaphone": "M 3 10 L 3 14 Q 3 15 4 15 L 7 15 L 15 19.5 L 15 4.5 L 7 9 L 4 9 Q 3 9 3 10 Z M 7 9 L 7 15 M 7.5 15 L 9 20.5 L 11.5 20.5 L 10.3 16.5 M 18.5 9 Q 20.5 12 18.5 15",
        "info": "M 12 2 A 10 10 0 1 0 12 22 A 10 10 0 1 0 12 2 M 12 10.5 L 12 17 M 12 7 L 12 7.4",
        "warning": "M 12 3 L 22 20.5 L 2 20.5 Z M 12 9.5 L 12 14.5 M 12 17.2 L 12 17.6",
        "calendar": "M 5 5 L 19 5 Q 21 5 21 7 L 21 19 Q 21 21 19 21 L 5 21 Q 3 21 3 19 L 3 7 Q 3 5 5 5 M 3 10 L 21 10 M 8 3 L 8 7 M 16 3 L 16 7 M 8.5 15.5 L 11 18 L 15.5 13.2",
        "party": "M 3 21 L 7.5 8.5 L 15.5 16.5 Z M 5.2 14.8 L 9.2 18.8 M 13 2.5 L 13 5 M 19 11 L 21.5 11 M 16 7 L 18 5 M 17.5 2.5 L 18.5 3.5 M 20.5 7 Q 18.5 8.5 16.5 8 M 10 6 Q 11.5 4 10.5 2",
        "bell": "M 6 16.5 L 6 11 A 6 6 0 0 1 18 11 L 18 16.5 L 20 18.5 L 4 18.5 Z M 10 21.5 L 14 21.5 M 2.5 8.5 A 9.5 9.5 0 0 1 5 4 M 21.5 8.5 A 9.5 9.5 0 0 0 19 4",
        "star": "M 12 2.5 L 14.9 8.6 L 21.5 9.3 L 16.5 13.8 L 17.9 20.4 L 12 17 L 6.1 20.4 L 7.5 13.8 L 2.5 9.3 L 9.1 8.6 Z",
        "crescent": "M 14 2.5 A 9.5 9.5 0 1 0 21.5 15 A 7.5 7.5 0 0 1 14 2.5 Z"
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
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: icon.paths[icon.key] || icon.paths["megaphone"] }
        }
    }
}
