import QtQuick
import QtQuick.Shapes

// The kinds of emergency, as rounded line drawings on a 24-unit grid scaled to `size`.
Item {
    id: icon

    property string key: "warning"
    property color color: "white"
    property real size: 24

    readonly property var paths: ({
        "warning": "M 12 3 L 22 20.5 L 2 20.5 Z M 12 9.5 L 12 14.5 M 12 17.4 L 12 17.6",
        "flame": "M 12 2.5 C 12.5 6.5 18 8.5 18 14.5 A 6 6 0 0 1 6 14.5 C 6 11.5 7.5 9.5 9 8 C 9.3 10 10.2 11 11.3 11.2 C 10.8 8 11 5 12 2.5 Z M 12 20.5 A 2.6 2.6 0 0 1 9.4 17.9 C 9.4 16.3 10.8 15.2 12 13.6 C 13.2 15.2 14.6 16.3 14.6 17.9 A 2.6 2.6 0 0 1 12 20.5 Z",
        "evacuation": "M 12 1.5 A 10.5 10.5 0 1 0 12 22.5 A 10.5 10.5 0 1 0 12 1.5 M 14 5.2 A 1.2 1.2 0 1 0 14 7.6 A 1.2 1.2 0 1 0 14 5.2 M 13 9.2 L 10.8 13.6 L 13.4 15.4 L 12.4 19 M 10.8 13.6 L 8.4 17.6 M 13 9.2 L 15.2 11.8 L 17.4 11.4 M 13 9.2 L 10 10 L 8.6 12.4",
        "shield": "M 12 2.5 L 19.5 5.5 L 19.5 11 C 19.5 16 16.5 19.5 12 21.5 C 7.5 19.5 4.5 16 4.5 11 L 4.5 5.5 Z M 8.5 12 L 11 14.5 L 15.5 9.5",
        "thunderstorm": "M 7 16 A 4.2 4.2 0 0 1 6.3 7.7 A 5.7 5.7 0 0 1 17.2 7.2 A 4.4 4.4 0 0 1 17.6 16 M 12.8 11.5 L 10.2 16 L 13.4 16 L 11.2 20.8",
        "medical": "M 4 7 L 20 7 Q 21.5 7 21.5 8.5 L 21.5 18.5 Q 21.5 20 20 20 L 4 20 Q 2.5 20 2.5 18.5 L 2.5 8.5 Q 2.5 7 4 7 Z M 9 7 L 9 5 Q 9 4 10 4 L 14 4 Q 15 4 15 5 L 15 7 M 12 10.5 L 12 16.5 M 9 13.5 L 15 13.5"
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
            PathSvg { path: icon.paths[icon.key] || icon.paths["warning"] }
        }
    }
}
