import QtQuick

// The player's screen reduced to what costs: a full-screen picture, a clock box changed every second,
// and a ticker bar whose row of text copies moves right. MODE picks how the row moves:
// "anim" (Qt Quick's animation driver), "timer" (a timer at FPS frames a second, like TickerBar),
// "none" (still); ",layer" renders the bar through a layer.
Item {
    id: root

    required property string mode
    required property int fps
    required property string picture

    Image {
        anchors.fill: parent
        source: root.picture
        fillMode: Image.PreserveAspectCrop
    }
    Rectangle {
        x: 20
        y: 20
        width: 200
        height: 70
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.65)

        Text {
            id: clockText
            anchors.centerIn: parent
            color: "white"
            font.family: "Cairo"
            font.pixelSize: 20
            font.bold: true
        }
        Timer {
            interval: 1000
            running: true
            repeat: true
            triggeredOnStart: true
            onTriggered: clockText.text = new Date().toLocaleTimeString(Qt.locale("en_US"), "HH:mm:ss")
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 46
        color: "#b91c1c"
        clip: true
        layer.enabled: root.mode.indexOf("layer") >= 0

        Row {
            id: strip
            anchors.verticalCenter: parent.verticalCenter
            spacing: 80

            Repeater {
                model: 3

                Text {
                    text: "أهلاً بكم في المعرض الدولي للكتاب — تبدأ الجولات الإرشادية كل ساعة من البوابة الرئيسية"
                    color: "white"
                    font.family: "Cairo"
                    font.pixelSize: 22
                    font.bold: true
                }
            }
            NumberAnimation on x {
                running: root.mode.indexOf("anim") >= 0
                from: -1000
                to: 0
                duration: 1000 / 0.096
                loops: Animation.Infinite
            }
        }
        Timer {
            property real start: Date.now()

            running: root.mode.indexOf("timer") >= 0
            interval: 1000 / Math.max(1, root.fps)
            repeat: true
            onTriggered: strip.x = Math.round(((Date.now() - start) * 0.096) % 1000) - 1000
        }
    }
}
