import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velquor

// The server-silence dialog: title with a restore icon, the message, the explanation box and the two
// answers. Laid out left to right; the Arabic texts run right to left.
DialogCard {
    id: view

    required property ServerSilenceDialog screen

    implicitWidth: Math.min(areaWidth - 48, 540)
    implicitHeight: content.implicitHeight + 48
    width: implicitWidth
    height: implicitHeight
    radius: 20
    color: Theme.surface

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            OperatorIcon {
                name: "restore"
                color: "#FFD740"
                size: 28
            }
            Text {
                Layout.fillWidth: true
                text: view.screen.title
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.bold: true
                wrapMode: Text.Wrap
            }
        }

        Item { implicitHeight: 20 }

        Text {
            objectName: "silenceMessage"
            Layout.fillWidth: true
            text: view.screen.message
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: 13
            lineHeight: 1.5
            wrapMode: Text.Wrap
        }

        Item { implicitHeight: 14 }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: explanation.implicitHeight + 24
            radius: 12
            color: Theme.pageBackground
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.1)

            Text {
                id: explanation
                anchors.fill: parent
                anchors.margins: 12
                text: view.screen.explanation
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Qt.rgba(1, 1, 1, 0.6)
                font.family: Theme.fontFamily
                font.pixelSize: 11
                lineHeight: 1.5
                wrapMode: Text.Wrap
            }
        }

        Item { implicitHeight: 24 }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            Button {
                id: waitButton
                objectName: "keepWaitingButton"
                text: "إلغاء / مواصلة الانتظار"
                Accessible.name: text
                onClicked: view.screen.keepWaiting()
                font.family: Theme.fontFamily
                font.pixelSize: 14
                contentItem: Text {
                    text: waitButton.text
                    font: waitButton.font
                    color: Qt.rgba(1, 1, 1, 0.6)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 10
                    color: waitButton.down ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
                }
            }
            Button {
                id: startOverButton
                objectName: "startOverButton"
                text: "البدء من جديد"
                Accessible.name: text
                onClicked: view.screen.startOver()
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.bold: true
                leftPadding: 18
                rightPadding: 18
                contentItem: Text {
                    text: startOverButton.text
                    font: startOverButton.font
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 10
                    color: startOverButton.down ? Qt.darker(Theme.primary, 1.2) : Theme.primary
                }
            }
        }
    }
}
