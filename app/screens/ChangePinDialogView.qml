import QtQuick
import QtQuick.Layouts
import Velquor

// The PIN change card: three PIN fields, right to left, scrolling when the window is short.
DialogCard {
    id: view

    required property ChangePinDialog screen

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    implicitWidth: screen.cardWidth(areaWidth)
    implicitHeight: Math.min(content.implicitHeight + 48, areaHeight - 32)
    width: implicitWidth
    height: implicitHeight
    radius: 22
    color: Theme.surface
    border.color: Qt.rgba(1, 1, 1, 0.08)

    component PinLabel: Text {
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: Qt.rgba(1, 1, 1, 0.85)
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 24
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                OperatorIcon {
                    name: "pin"
                    color: Theme.primary
                    size: 26
                }
                Text {
                    Layout.fillWidth: true
                    text: view.screen.title
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 19
                    font.bold: true
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
                CloseButton {
                    onClicked: view.screen.cancel()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                height: 1
                color: Qt.rgba(1, 1, 1, 0.1)
            }

            PinLabel {
                id: currentLabel
                text: "رمز PIN الحالي (4 أرقام):"
            }
            PinField {
                id: currentField
                Layout.fillWidth: true
                label: currentLabel.text
                textSize: 18
                spacing: 8
                onTextEdited: show(view.screen.editField(ChangePinDialog.CurrentPin, text, cursorPosition))
            }
            PinLabel {
                id: newLabel
                text: "رمز PIN الجديد (4 أرقام):"
            }
            PinField {
                id: newField
                Layout.fillWidth: true
                label: newLabel.text
                textSize: 18
                spacing: 8
                onTextEdited: show(view.screen.editField(ChangePinDialog.NewPin, text, cursorPosition))
            }
            PinLabel {
                id: confirmationLabel
                text: "تأكيد رمز PIN الجديد:"
            }
            PinField {
                id: confirmationField
                Layout.fillWidth: true
                label: confirmationLabel.text
                textSize: 18
                spacing: 8
                onTextEdited: show(view.screen.editField(ChangePinDialog.Confirmation, text, cursorPosition))
            }

            Text {
                Layout.fillWidth: true
                objectName: "changePinError"
                visible: view.screen.hasError
                text: view.screen.errorMessage
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
                color: Theme.error
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.bold: true
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 12

                OperatorButton {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    kind: OperatorButton.Outlined
                    text: "إلغاء"
                    onClicked: view.screen.cancel()
                }
                OperatorButton {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    kind: OperatorButton.Filled
                    text: "حفظ الرمز الجديد"
                    busy: view.screen.saving
                    ringSize: 16
                    enabled: !view.screen.saving && !view.screen.waiting
                    onClicked: view.screen.save()
                }
            }
        }
    }
}
