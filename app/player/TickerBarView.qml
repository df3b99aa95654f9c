import QtQuick
import Velquor

// The news ticker across the full width: the "عاجل" label block at the left edge, then the text
// running endlessly. The row of copies is placed by the ticker object, which moves it frame by frame;
// each copy is the whole text in one Text item, so Arabic stays shaped and joined.
Item {
    id: bar

    required property TickerBar ticker
    readonly property font textFont: Qt.font({ family: Theme.fontFamily, pixelSize: ticker.fontSize, bold: true })

    objectName: "tickerBar"
    height: ticker.hasText ? ticker.barHeight : 0

    Binding {
        target: bar.ticker
        property: "screenWidth"
        value: bar.width
    }
    Binding {
        target: bar.ticker
        property: "areaWidth"
        value: area.width
    }
    Binding {
        target: bar.ticker
        property: "textWidth"
        value: measure.implicitWidth
    }

    SoftShadow {
        anchors.fill: parent
        blur: 8
        steps: 4
        offsetY: bar.ticker.shadowOffsetY
        color: Qt.rgba(0, 0, 0, 0.35)
    }
    Rectangle {
        anchors.fill: parent
        color: bar.ticker.backgroundColor
    }

    Rectangle {
        id: label
        height: parent.height
        width: labelRow.implicitWidth + 32
        color: Qt.rgba(0, 0, 0, 0.25)

        Row {
            id: labelRow
            anchors.centerIn: parent
            spacing: 6

            AnnouncementIconView {
                anchors.verticalCenter: parent.verticalCenter
                key: "megaphone"
                size: 20
                color: "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: bar.ticker.label
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.bold: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Item {
        id: area
        anchors.left: label.right
        anchors.right: parent.right
        height: parent.height
        clip: true

        // Measures the text once for the ticker object; never drawn.
        Text {
            id: measure
            visible: false
            text: bar.ticker.text
            font: bar.textFont
            textFormat: Text.PlainText
        }

        Row {
            objectName: "tickerRow"
            x: bar.ticker.rowX
            anchors.verticalCenter: parent.verticalCenter
            spacing: bar.ticker.gap

            Repeater {
                model: bar.ticker.copyModel

                Text {
                    required property var modelData
                    required property int index

                    text: modelData.text
                    color: modelData.color
                    font.family: Theme.fontFamily
                    font.pixelSize: modelData.pixelSize
                    font.bold: true
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.ignored: index > 0
                }
            }
        }
    }
}
