import QtQuick

// The line icons of the operator screens, drawn on a 24-unit grid and scaled to `size`, so they follow
// any colour without an icon font. Each is a small SVG picture rather than a Shape: Qt's software
// renderer does not clip Shapes, so icons in a scrolled list would be drawn outside it.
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
        "cloudOff": "M 7 18 A 4.5 4.5 0 0 1 6.5 9 A 6 6 0 0 1 18 8.5 A 4.8 4.8 0 0 1 17.5 18 Z M 3 3 L 21 21",
        "refresh": "M 20 12 A 8 8 0 1 1 17.7 6.3 M 20 4 L 20 8.5 L 15.5 8.5",
        "pin": "M 4 6 L 20 6 Q 22 6 22 8 L 22 16 Q 22 18 20 18 L 4 18 Q 2 18 2 16 L 2 8 Q 2 6 4 6 M 7 10.8 A 1.2 1.2 0 1 0 7 13.2 A 1.2 1.2 0 1 0 7 10.8 M 12 10.8 A 1.2 1.2 0 1 0 12 13.2 A 1.2 1.2 0 1 0 12 10.8 M 17 10.8 A 1.2 1.2 0 1 0 17 13.2 A 1.2 1.2 0 1 0 17 10.8",
        "tune": "M 4 6 L 13 6 M 17 6 L 20 6 M 15 4 L 15 8 M 4 12 L 6 12 M 10 12 L 20 12 M 8 10 L 8 14 M 4 18 L 11 18 M 15 18 L 20 18 M 13 16 L 13 20",
        "badge": "M 4 5 L 20 5 Q 22 5 22 7 L 22 17 Q 22 19 20 19 L 4 19 Q 2 19 2 17 L 2 7 Q 2 5 4 5 M 8 9 A 2 2 0 1 0 8 13 A 2 2 0 1 0 8 9 M 5 16.5 Q 8 13.5 11 16.5 M 14 10 L 19 10 M 14 14 L 18 14",
        "devices": "M 4 4 L 20 4 Q 22 4 22 6 L 22 14 Q 22 16 20 16 L 4 16 Q 2 16 2 14 L 2 6 Q 2 4 4 4 M 12 16 L 12 20 M 8 20 L 16 20",
        "storage": "M 4 6 A 8 3 0 1 0 20 6 A 8 3 0 1 0 4 6 M 4 6 L 4 18 A 8 3 0 0 0 20 18 L 20 6 M 4 12 A 8 3 0 0 0 20 12",
        "info": "M 12 2 A 10 10 0 1 0 12 22 A 10 10 0 1 0 12 2 M 12 11 L 12 17 M 12 7 L 12 7.5",
        "fitScreen": "M 3 8 L 3 3 L 8 3 M 16 3 L 21 3 L 21 8 M 21 16 L 21 21 L 16 21 M 8 21 L 3 21 L 3 16 M 7 8 L 17 8 L 17 16 L 7 16 Z",
        "aspectRatio": "M 4 5 L 20 5 Q 22 5 22 7 L 22 17 Q 22 19 20 19 L 4 19 Q 2 19 2 17 L 2 7 Q 2 5 4 5 M 6 11 L 6 9 L 9 9 M 18 13 L 18 15 L 15 15",
        "fullScreen": "M 3 9 L 3 3 L 9 3 M 15 3 L 21 3 L 21 9 M 21 15 L 21 21 L 15 21 M 9 21 L 3 21 L 3 15",
        "volumeUp": "M 3 9 L 7 9 L 12 5 L 12 19 L 7 15 L 3 15 Z M 15.5 8.5 A 5 5 0 0 1 15.5 15.5 M 18 6 A 8.5 8.5 0 0 1 18 18",
        "volumeDown": "M 3 9 L 7 9 L 12 5 L 12 19 L 7 15 L 3 15 Z M 15.5 8.5 A 5 5 0 0 1 15.5 15.5",
        "volumeOff": "M 3 9 L 7 9 L 12 5 L 12 19 L 7 15 L 3 15 Z M 16 9 L 22 15 M 22 9 L 16 15",
        "screenLandscape": "M 4 6 L 20 6 Q 22 6 22 8 L 22 16 Q 22 18 20 18 L 4 18 Q 2 18 2 16 L 2 8 Q 2 6 4 6 M 18.5 12 L 18.5 12.5",
        "screenPortrait": "M 8 2 L 16 2 Q 18 2 18 4 L 18 20 Q 18 22 16 22 L 8 22 Q 6 22 6 20 L 6 4 Q 6 2 8 2 M 12 18.5 L 12 19",
        "systemUpdate": "M 8 2 L 16 2 Q 18 2 18 4 L 18 20 Q 18 22 16 22 L 8 22 Q 6 22 6 20 L 6 4 Q 6 2 8 2 M 12 6 L 12 14 M 9 11 L 12 14 L 15 11 M 9 18 L 15 18",
        "cleaning": "M 4 6 L 20 6 M 9 6 L 9 3.5 L 15 3.5 L 15 6 M 6 6 L 7 21 L 17 21 L 18 6 M 10 10 L 10 17 M 14 10 L 14 17",
        "server": "M 4 3 L 20 3 Q 21 3 21 4 L 21 10 Q 21 11 20 11 L 4 11 Q 3 11 3 10 L 3 4 Q 3 3 4 3 M 4 13 L 20 13 Q 21 13 21 14 L 21 20 Q 21 21 20 21 L 4 21 Q 3 21 3 20 L 3 14 Q 3 13 4 13 M 7 7 L 7.5 7 M 7 17 L 7.5 17",
        "linkOff": "M 10 14 A 4.2 4.2 0 0 0 16 14 L 19.5 10.5 A 4.2 4.2 0 0 0 13.5 4.5 L 12 6 M 14 10 A 4.2 4.2 0 0 0 8 10 L 4.5 13.5 A 4.2 4.2 0 0 0 10.5 19.5 L 12 18 M 3 3 L 21 21",
        "power": "M 12 2.5 L 12 11 M 6.5 5.5 A 8 8 0 1 0 17.5 5.5",
        "warning": "M 12 3 L 22 20 L 2 20 Z M 12 9 L 12 14 M 12 17 L 12 17.5",
        "cloudDownload": "M 7 18 A 4.5 4.5 0 0 1 6.5 9 A 6 6 0 0 1 18 8.5 A 4.8 4.8 0 0 1 17.5 18 M 12 11 L 12 20 M 9 17 L 12 20 L 15 17"
    })

    width: size
    height: size

    Image {
        anchors.fill: parent
        sourceSize.width: Math.ceil(icon.size)
        sourceSize.height: Math.ceil(icon.size)
        smooth: true
        source: {
            const path = icon.paths[icon.name];
            if (!path)
                return "";
            const stroke = "rgb(" + Math.round(icon.color.r * 255) + "," + Math.round(icon.color.g * 255) + ","
                           + Math.round(icon.color.b * 255) + ")";
            return "data:image/svg+xml;utf8," + encodeURIComponent(
                "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><path d='" + path + "' fill='none' stroke='"
                + stroke + "' stroke-opacity='" + icon.color.a + "' stroke-width='" + icon.lineWidth
                + "' stroke-linecap='round' stroke-linejoin='round'/></svg>");
        }
    }
}
