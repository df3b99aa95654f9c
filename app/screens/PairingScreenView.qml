import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velquor

// The pairing screen: one card, right to left, with the code and PIN fields; the code, the web address
// and the version are written left to right.
Rectangle {
    id: view

    required property PairingScreen screen
    readonly property PairingLayout measures: screen.layout

    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    function reportSize() {
        if (screen)
            screen.layout.setAvailableSize(width, height);
    }
    onWidthChanged: reportSize()
    onHeightChanged: reportSize()
    Component.onCompleted: {
        reportSize();
        // Text given before the view existed (a provisioned code).
        codeField.text = screen.codeText;
        pinField.text = screen.pinText;
    }

    component Plate: Rectangle {
        height: 34
        radius: 17
        color: Qt.rgba(30 / 255, 41 / 255, 59 / 255, 0.7)
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }

    component CardText: Text {
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: "white"
        font.family: Theme.fontFamily
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }

    // A soft light behind the card's top, where the logo sits.
    SoftHalo {
        x: (view.width - width) / 2
        y: scroller.y + card.y - radius * 0.35 - scroller.contentY
        radius: view.measures.cardWidth * 0.7
        color: Qt.rgba(83 / 255, 109 / 255, 254 / 255, 0.10)
        solidStop: 0.1
        halfStop: 0.5
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, page.height + 96)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: page
            width: view.measures.cardWidth
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - height) / 2)
            spacing: 16

            Rectangle {
                id: card
                width: parent.width
                height: content.implicitHeight + 56
                radius: 24
                color: Theme.surface
                border.color: Qt.rgba(1, 1, 1, 0.08)

                ColumnLayout {
                    id: content
                    anchors.fill: parent
                    anchors.margins: 28
                    spacing: 10

                    Item {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: view.measures.logoSize
                        Layout.preferredHeight: view.measures.logoSize

                        SoftHalo {
                            anchors.centerIn: parent
                            radius: view.measures.logoSize / 2 + 26
                            color: Qt.rgba(0, 229 / 255, 1, 0.22)
                            solidStop: (view.measures.logoSize / 2 - 6) / radius
                            halfStop: (view.measures.logoSize / 2 + 6) / radius
                        }
                        Image {
                            anchors.fill: parent
                            source: "qrc:/velquor/images/quvex_logo.png"
                            sourceSize.width: 340
                            sourceSize.height: 340
                            fillMode: Image.PreserveAspectFit
                            smooth: true
                            mipmap: true
                        }
                    }

                    CardText {
                        Layout.topMargin: 4
                        text: view.screen.brandName
                        font.pixelSize: view.measures.brandSize
                        font.weight: Font.ExtraBold
                        horizontalAlignment: Text.AlignHCenter
                    }
                    CardText {
                        text: "منظومة ادارة الشاشات وبث الطوارئ"
                        color: Qt.rgba(226 / 255, 232 / 255, 240 / 255, 1)
                        font.pixelSize: view.measures.labelSize + 1
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        Layout.bottomMargin: 8
                        height: 1
                        color: Qt.rgba(1, 1, 1, 0.12)
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        OperatorIcon {
                            name: "tv"
                            color: Theme.primary
                            size: view.measures.labelSize + 4
                        }
                        CardText {
                            text: "رمز اقتران الشاشة العرض"
                            font.pixelSize: view.measures.labelSize
                            font.bold: true
                        }
                    }
                    CardText {
                        text: "أدخل رمز الاقتران الظاهر في لوحة التحكم (مثال: SC-BDXV)"
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: view.measures.labelSize - 1
                    }

                    TextField {
                        id: codeField
                        objectName: "codeField"
                        Layout.fillWidth: true
                        Accessible.name: "رمز اقتران الشاشة العرض"
                        Accessible.description: "أدخل رمز الاقتران الظاهر في لوحة التحكم (مثال: SC-BDXV)"
                        LayoutMirroring.enabled: false
                        placeholderText: "SC-BDXV"
                        placeholderTextColor: Qt.rgba(1, 1, 1, 0.25)
                        horizontalAlignment: TextInput.AlignHCenter
                        inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: view.measures.codeSize
                        font.bold: true
                        font.letterSpacing: view.measures.codeSize * 0.2
                        padding: 10
                        implicitHeight: view.measures.codeSize * 2.2
                        onTextEdited: {
                            const edit = view.screen.editCode(text, cursorPosition);
                            if (text !== edit.text)
                                text = edit.text;
                            cursorPosition = edit.cursor;
                        }
                        onAccepted: view.screen.submitCode()
                        background: Rectangle {
                            radius: 14
                            color: Qt.rgba(15 / 255, 23 / 255, 42 / 255, 0.9)
                            border.width: view.screen.hasError || codeField.activeFocus ? 2 : 1
                            border.color: view.screen.hasError ? Theme.error
                                                               : (codeField.activeFocus ? Theme.primary : Qt.rgba(1, 1, 1, 0.18))
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        spacing: 8
                        OperatorIcon {
                            name: "lock"
                            color: Theme.primary
                            size: view.measures.labelSize + 4
                        }
                        CardText {
                            text: "رمز PIN لحماية الإعدادات (4 أرقام - إجباري)"
                            font.pixelSize: view.measures.labelSize
                            font.bold: true
                        }
                    }
                    CardText {
                        text: "قفل لحماية الشاشة ومنع الوصول أو التلاعب بإعدادات التطبيق"
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: view.measures.labelSize - 1
                    }

                    PinField {
                        id: pinField
                        objectName: "pinField"
                        Layout.fillWidth: true
                        label: "رمز PIN لحماية الإعدادات (4 أرقام - إجباري)"
                        textSize: view.measures.codeSize * 0.8
                        spacing: view.measures.codeSize * 0.45
                        onTextEdited: show(view.screen.editPin(text, cursorPosition))
                        onAccepted: view.screen.pair()
                    }

                    Rectangle {
                        objectName: "errorBox"
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        visible: view.screen.hasError
                        implicitHeight: errorRow.implicitHeight + 24
                        radius: 12
                        color: Qt.rgba(207 / 255, 102 / 255, 121 / 255, 0.12)
                        border.color: Theme.error
                        border.width: 1

                        RowLayout {
                            id: errorRow
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 10
                            OperatorIcon {
                                Layout.alignment: Qt.AlignTop
                                name: "error"
                                color: Theme.error
                                size: 22
                            }
                            CardText {
                                objectName: "errorText"
                                text: view.screen.errorMessage
                                Accessible.role: Accessible.AlertMessage
                                color: "#FECACA"
                                font.pixelSize: view.measures.labelSize
                                font.bold: true
                            }
                        }
                    }

                    OperatorButton {
                        objectName: "pairButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 10
                        implicitHeight: 58
                        kind: OperatorButton.Filled
                        iconName: "link"
                        text: "تأكيد الاقتران وبدء البث"
                        textSize: view.measures.labelSize + 1
                        busy: view.screen.busy
                        enabled: !view.screen.busy
                        ringSize: 24
                        ringWidth: 2.5
                        onClicked: view.screen.pair()
                    }
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                LayoutMirroring.enabled: false

                Plate {
                    width: makerRow.implicitWidth + 28
                    Row {
                        id: makerRow
                        anchors.centerIn: parent
                        spacing: 8
                        OperatorIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "globe"
                            color: Qt.rgba(0, 229 / 255, 1, 1)
                            size: 16
                            lineWidth: 1.8
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: view.screen.makerWebAddress
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            color: Qt.rgba(1, 1, 1, 0.75)
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            font.bold: true
                        }
                    }
                }
                Plate {
                    width: versionRow.implicitWidth + 28
                    Row {
                        id: versionRow
                        anchors.centerIn: parent
                        spacing: 8
                        layoutDirection: Qt.RightToLeft
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: "#34D399"
                        }
                        Text {
                            objectName: "versionLine"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            anchors.verticalCenter: parent.verticalCenter
                            text: view.screen.versionLine
                            color: Qt.rgba(1, 1, 1, 0.75)
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            font.bold: true
                        }
                    }
                }
            }
        }
    }

    OperatorButton {
        objectName: "serverSettingsButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        LayoutMirroring.enabled: false
        kind: OperatorButton.Plain
        accent: Qt.rgba(1, 1, 1, 0.8)
        iconName: "gear"
        text: "إعدادات الخادم"
        textSize: 14
        implicitHeight: 44
        onClicked: view.screen.openServerSettings()
    }

    // Edits made elsewhere (tests, a retry, a provisioned code) show in the fields too.
    Connections {
        target: view.screen
        function onCodeTextChanged() {
            if (codeField.text !== view.screen.codeText)
                codeField.text = view.screen.codeText;
        }
        function onPinTextChanged() {
            if (pinField.text !== view.screen.pinText)
                pinField.text = view.screen.pinText;
        }
        function onPinFocusRequested() {
            pinField.forceActiveFocus();
        }
    }
}
