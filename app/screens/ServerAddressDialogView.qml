import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velquor

// The server address page: one centred card on the dark page, right to left; the address itself is
// written and aligned left to right.
Rectangle {
    id: view

    required property ServerAddressDialog screen

    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    component CardText: Text {
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: "white"
        font.family: Theme.fontFamily
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Rectangle {
            id: card
            width: Math.min(520, scroller.width - 32)
            height: content.implicitHeight + 64
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - height) / 2)
            radius: 24
            color: Theme.surface
            border.color: Qt.rgba(1, 1, 1, 0.08)

            ColumnLayout {
                id: content
                anchors.fill: parent
                anchors.margins: 32
                spacing: 14

                OperatorIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "cloudSync"
                    color: Theme.primary
                    size: 64
                    lineWidth: 1.6
                }
                CardText {
                    text: "إعداد رابط خادم المنظومة"
                    font.pixelSize: 22
                    font.bold: true
                }
                CardText {
                    text: "أدخل عنوان الـ IP أو الدومين الخاص بخادم Norvane"
                    color: Qt.rgba(1, 1, 1, 0.65)
                    font.pixelSize: 14
                }

                // The address: left to right, a link icon in front and a floating label.
                Item {
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    implicitHeight: 58
                    LayoutMirroring.enabled: false
                    LayoutMirroring.childrenInherit: true

                    TextField {
                        id: addressField
                        objectName: "addressField"
                        anchors.fill: parent
                        text: view.screen.addressText
                        placeholderText: view.screen.defaultAddress
                        placeholderTextColor: Qt.rgba(1, 1, 1, 0.3)
                        horizontalAlignment: TextInput.AlignLeft
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        leftPadding: 46
                        rightPadding: 14
                        topPadding: 18
                        selectByMouse: true
                        Accessible.name: "Server Base URL"
                        Accessible.description: placeholderText
                        onTextEdited: view.screen.setAddressText(text)
                        background: Rectangle {
                            radius: 14
                            color: Qt.rgba(15 / 255, 23 / 255, 42 / 255, 0.9)
                            border.width: addressField.activeFocus ? 2 : 1
                            border.color: addressField.activeFocus ? Theme.primary : Qt.rgba(1, 1, 1, 0.18)
                        }
                    }
                    OperatorIcon {
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        name: "link"
                        color: Qt.rgba(1, 1, 1, 0.6)
                        size: 20
                    }
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 46
                        anchors.top: parent.top
                        anchors.topMargin: 6
                        text: "Server Base URL"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: addressField.activeFocus ? Theme.primary : Qt.rgba(1, 1, 1, 0.55)
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.bold: true
                    }
                }

                // Under the field at the left: the mirrored layout puts its right on the left.
                OperatorButton {
                    Layout.alignment: Qt.AlignRight
                    LayoutMirroring.enabled: false
                    kind: OperatorButton.Plain
                    iconName: "restore"
                    text: view.screen.restoreLabel
                    textSize: 12
                    implicitHeight: 36
                    padding: 6
                    onClicked: view.screen.restoreDefault()
                }

                Rectangle {
                    id: statusBox
                    objectName: "statusBox"
                    Layout.fillWidth: true
                    visible: view.screen.hasStatus
                    readonly property color tone: view.screen.lastTestSucceeded ? "#34D399" : Theme.error
                    implicitHeight: statusRow.implicitHeight + 24
                    radius: 12
                    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
                    border.color: tone
                    border.width: 1

                    RowLayout {
                        id: statusRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10
                        OperatorIcon {
                            name: view.screen.lastTestSucceeded ? "check" : "error"
                            color: statusBox.tone
                            size: 22
                        }
                        CardText {
                            objectName: "statusText"
                            text: view.screen.statusMessage
                            Accessible.role: Accessible.AlertMessage
                            font.pixelSize: 14
                            font.bold: true
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    spacing: 12

                    OperatorButton {
                        objectName: "testButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        kind: OperatorButton.Outlined
                        iconName: "network"
                        text: "اختبار الاتصال"
                        busy: view.screen.testing
                        ringReplacesIconOnly: true
                        enabled: !view.screen.testing
                        onClicked: view.screen.testConnection()
                    }
                    OperatorButton {
                        objectName: "saveButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        kind: OperatorButton.Filled
                        iconName: "arrowForward"
                        text: "حفظ ومتابعة"
                        onClicked: view.screen.save()
                    }
                }

                OperatorButton {
                    Layout.alignment: Qt.AlignHCenter
                    visible: view.screen.canGoBack
                    kind: OperatorButton.Plain
                    accent: Qt.rgba(1, 1, 1, 0.7)
                    iconName: "close"
                    text: "إلغاء والعودة"
                    textSize: 14
                    implicitHeight: 40
                    onClicked: view.screen.cancel()
                }
            }
        }
    }
}
