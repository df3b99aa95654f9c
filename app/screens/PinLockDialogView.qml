import QtQuick
import QtQuick.Layouts
import Velquor

// The PIN lock card. Laid out right to left; the PIN itself is centred.
DialogCard {
    id: view

    required property PinLockDialog screen

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    implicitWidth: screen.cardWidth(areaWidth)
    implicitHeight: content.implicitHeight + 48
    width: implicitWidth
    height: implicitHeight
    radius: 22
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

            Rectangle {
                width: 44
                height: 44
                radius: 22
                color: Qt.rgba(83 / 255, 109 / 255, 254 / 255, 0.18)
                OperatorIcon {
                    anchors.centerIn: parent
                    name: "lock"
                    color: Theme.primary
                    size: 22
                }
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

        Text {
            id: instruction
            Layout.fillWidth: true
            text: "أدخل رمز PIN المكون من 4 أرقام للوصول إلى لوحة الإعدادات:"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Qt.rgba(1, 1, 1, 0.85)
            font.family: Theme.fontFamily
            font.pixelSize: 15
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        PinField {
            id: pinField
            objectName: "lockPinField"
            Layout.fillWidth: true
            label: instruction.text
            textSize: 26
            spacing: 14
            error: view.screen.hasError
            // Takes nothing while a wait after too many wrong PINs runs.
            enabled: !view.screen.waiting
            onTextEdited: show(view.screen.editPin(text, cursorPosition))
            onAccepted: view.screen.unlock()
        }

        Text {
            objectName: "pinError"
            Layout.fillWidth: true
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            visible: view.screen.hasError
            text: view.screen.errorMessage
            color: Theme.error
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.bold: true
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            OperatorButton {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: OperatorButton.Outlined
                text: "إلغاء"
                onClicked: view.screen.cancel()
            }
            OperatorButton {
                objectName: "unlockButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: OperatorButton.Filled
                text: "فتح الإعدادات"
                busy: view.screen.checking
                enabled: !view.screen.checking && !view.screen.waiting
                onClicked: view.screen.unlock()
            }
        }
    }

    Connections {
        target: view.screen
        function onPinTextChanged() {
            if (pinField.text !== view.screen.pinText)
                pinField.text = view.screen.pinText;
        }
        function onFieldFocusRequested() {
            pinField.forceActiveFocus();
        }
    }

    // Once the dialog is open: before that the popup does not hold the focus yet.
    Component.onCompleted: Qt.callLater(pinField.forceActiveFocus)
}
