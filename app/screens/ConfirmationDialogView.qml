import QtQuick
import QtQuick.Layouts
import Velquor

// A confirmation card: the question, "cancel" and the red confirm button. Right to left.
DialogCard {
    id: view

    required property ConfirmationDialog screen

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    implicitWidth: screen.cardWidth(areaWidth)
    implicitHeight: content.implicitHeight + 48
    width: implicitWidth
    height: implicitHeight
    radius: 20
    color: Theme.surface
    border.color: Qt.rgba(1, 1, 1, 0.08)

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            OperatorIcon {
                name: "warning"
                color: "#FFB300"
                size: 26
            }
            OperatorText {
                Layout.fillWidth: true
                text: view.screen.title
                font.pixelSize: 18
                font.bold: true
            }
        }

        OperatorText {
            Layout.fillWidth: true
            text: view.screen.text
            color: Qt.rgba(1, 1, 1, 0.8)
            lineHeight: 1.4
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            OperatorButton {
                objectName: "confirmCancelButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: OperatorButton.Outlined
                accent: Qt.rgba(1, 1, 1, 0.75)
                text: view.screen.cancelLabel
                textSize: 14
                onClicked: view.screen.cancel()
            }
            OperatorButton {
                objectName: "confirmButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: OperatorButton.Filled
                accent: "#EF4444"
                text: view.screen.confirmLabel
                textSize: 14
                onClicked: view.screen.confirm()
            }
        }
    }
}
