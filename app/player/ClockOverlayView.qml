import QtQuick
import Velquor

// The clock in its corner: the time in bold, the Arabic date below it, on a dark rounded box.
Rectangle {
    id: box

    required property ClockOverlay clock

    objectName: "clockOverlay"
    width: column.implicitWidth + 32
    height: column.implicitHeight + 16
    radius: 16
    color: Qt.rgba(0, 0, 0, 0.65)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)

    Column {
        id: column
        x: 16
        y: 8

        Text {
            objectName: "clockTime"
            text: box.clock.timeText
            color: box.clock.color
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.bold: true
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "clockDate"
            visible: box.clock.showsDate
            text: box.clock.dateText
            color: box.clock.color
            opacity: 0.78
            font.family: Theme.fontFamily
            font.pixelSize: 11
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
