import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velquor

// The settings panel: header, then four sections in a scrolling list. Right to left; identifiers,
// addresses and versions are written left to right.
DialogCard {
    id: view

    required property SettingsPanel screen

    readonly property color red: "#EF4444"
    readonly property color green: "#22C55E"
    readonly property color amber: "#FFB300"

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    implicitWidth: screen.cardWidth(areaWidth)
    implicitHeight: Math.min(screen.cardMaxHeight(areaHeight),
                             header.implicitHeight + 1 + 2 * 20 + 16 + (screen.loading ? 96 : list.implicitHeight))
    width: implicitWidth
    height: implicitHeight
    radius: 22
    color: Theme.surface
    border.color: Qt.rgba(1, 1, 1, 0.08)

    component SectionTitle: OperatorText {
        Layout.fillWidth: true
        Layout.topMargin: 10
        color: Theme.primary
        font.pixelSize: 13
        font.bold: true
    }

    component IconTile: Rectangle {
        property string icon
        property color tone: Theme.primary
        implicitWidth: 40
        implicitHeight: 40
        radius: 10
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
        OperatorIcon {
            anchors.centerIn: parent
            name: parent.icon
            color: parent.tone
            size: 21
        }
    }

    // An action row: icon, title, a subtitle of at most two lines and a small button at the far side.
    component ActionRow: Rectangle {
        id: row
        property string icon
        property string title
        property string subtitle
        property string buttonText
        property bool buttonEnabled: true
        signal activated()

        Layout.fillWidth: true
        implicitHeight: rowLayout.implicitHeight + 20
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.03)
        border.color: Qt.rgba(1, 1, 1, 0.06)

        RowLayout {
            id: rowLayout
            anchors.fill: parent
            anchors.margins: 10
            spacing: 12
            IconTile {
                icon: row.icon
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                OperatorText {
                    Layout.fillWidth: true
                    text: row.title
                    font.pixelSize: 14
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                OperatorText {
                    Layout.fillWidth: true
                    text: row.subtitle
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.pixelSize: 12
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            OperatorButton {
                kind: OperatorButton.Outlined
                text: row.buttonText
                enabled: row.buttonEnabled
                textSize: 13
                implicitHeight: 36
                padding: 8
                onClicked: row.activated()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 8

        RowLayout {
            id: header
            Layout.fillWidth: true
            spacing: 12
            IconTile {
                icon: "tune"
                implicitWidth: 44
                implicitHeight: 44
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                OperatorText {
                    Layout.fillWidth: true
                    text: view.screen.title
                    font.pixelSize: 19
                    font.bold: true
                }
                OperatorText {
                    objectName: "panelVersionLine"
                    Layout.fillWidth: true
                    text: view.screen.headerVersionLine
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: 12
                    // "Velquor • 2.4.1+57" reads left to right.
                    LayoutMirroring.enabled: false
                    horizontalAlignment: Text.AlignRight
                }
            }
            CloseButton {
                objectName: "panelCloseButton"
                onClicked: view.screen.closePanel()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Qt.rgba(1, 1, 1, 0.1)
        }

        BusyRing {
            objectName: "panelLoading"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 28
            visible: view.screen.loading
            size: 36
            lineWidth: 3
            color: Theme.primary
        }

        Flickable {
            id: scroller
            objectName: "panelScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !view.screen.loading
            contentWidth: width
            contentHeight: list.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: list
                width: scroller.width
                spacing: 8

                SectionTitle { text: "معلومات الجهاز" }
                Rectangle {
                    objectName: "factsBox"
                    Layout.fillWidth: true
                    implicitHeight: facts.implicitHeight + 8
                    radius: 14
                    color: Qt.rgba(15 / 255, 23 / 255, 42 / 255, 0.7)
                    border.color: Qt.rgba(1, 1, 1, 0.06)

                    ColumnLayout {
                        id: facts
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 4
                        spacing: 0
                        Repeater {
                            model: view.screen.factRows
                            delegate: ColumnLayout {
                                id: fact
                                required property var modelData
                                required property int index
                                Layout.fillWidth: true
                                spacing: 0
                                Rectangle {
                                    Layout.fillWidth: true
                                    height: 1
                                    visible: fact.index > 0
                                    color: Qt.rgba(1, 1, 1, 0.06)
                                }
                                FactRow {
                                    icon: fact.modelData.icon
                                    label: fact.modelData.label
                                    value: fact.modelData.value
                                }
                            }
                        }
                    }
                }

                StorageFactsView {
                    objectName: "storageBox"
                    Layout.fillWidth: true
                    facts: view.screen.storage
                }

                SectionTitle { text: "العرض والصوت" }
                ActionRow {
                    objectName: "fitRow"
                    icon: view.screen.fitIcon
                    title: "ملاءمة وتوسيع المحتوى"
                    subtitle: view.screen.fitSubtitle
                    buttonText: "تبديل النمط"
                    onActivated: view.screen.cycleVideoFit()
                }
                Rectangle {
                    objectName: "volumeBox"
                    Layout.fillWidth: true
                    implicitHeight: volumeColumn.implicitHeight + 20
                    radius: 14
                    color: Qt.rgba(1, 1, 1, 0.03)
                    border.color: Qt.rgba(1, 1, 1, 0.06)

                    ColumnLayout {
                        id: volumeColumn
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            IconTile {
                                icon: view.screen.volumeIcon
                            }
                            OperatorText {
                                objectName: "volumeText"
                                Layout.fillWidth: true
                                text: view.screen.volumeText
                                font.pixelSize: 14
                                font.bold: true
                            }
                            OperatorButton {
                                objectName: "muteButton"
                                kind: OperatorButton.Filled
                                accent: view.screen.muted ? view.green : view.red
                                text: view.screen.muteButtonText
                                textSize: 13
                                implicitHeight: 36
                                padding: 8
                                onClicked: view.screen.toggleMute()
                            }
                        }
                        Slider {
                            id: volumeSlider
                            objectName: "volumeSlider"
                            Layout.fillWidth: true
                            from: 0
                            to: 1
                            value: view.screen.sliderPosition
                            // Mirrored with the panel: louder towards the left.
                            Accessible.name: "مستوى الصوت"
                            onMoved: view.screen.setVolume(value)
                            background: Rectangle {
                                x: volumeSlider.leftPadding
                                y: volumeSlider.topPadding + volumeSlider.availableHeight / 2 - height / 2
                                width: volumeSlider.availableWidth
                                height: 6
                                radius: 3
                                color: Qt.rgba(1, 1, 1, 0.12)
                                Rectangle {
                                    x: volumeSlider.mirrored ? parent.width - width : 0
                                    width: volumeSlider.position * parent.width
                                    height: parent.height
                                    radius: 3
                                    color: Theme.primary
                                }
                            }
                            handle: Rectangle {
                                x: volumeSlider.leftPadding + volumeSlider.visualPosition * (volumeSlider.availableWidth - width)
                                y: volumeSlider.topPadding + volumeSlider.availableHeight / 2 - height / 2
                                width: 20
                                height: 20
                                radius: 10
                                color: volumeSlider.pressed ? Qt.lighter(Theme.primary, 1.3) : "white"
                            }
                        }
                    }
                }
                ActionRow {
                    objectName: "orientationRow"
                    icon: view.screen.orientationIcon
                    title: "اتجاه الشاشة"
                    subtitle: view.screen.orientationSubtitle
                    buttonText: "تبديل"
                    onActivated: view.screen.toggleOrientation()
                }

                SectionTitle { text: "النظام والتحديثات" }
                ActionRow {
                    objectName: "updateRow"
                    icon: "systemUpdate"
                    title: "تحديث التطبيق (OTA)"
                    subtitle: view.screen.updateSubtitle
                    buttonText: view.screen.updateButtonText
                    buttonEnabled: view.screen.updateButtonEnabled
                    onActivated: view.screen.runUpdateAction()
                }
                ActionRow {
                    objectName: "cacheRow"
                    icon: "cleaning"
                    title: "تنظيف الذاكرة المؤقتة"
                    subtitle: "حذف الملفات المؤقتة لتحرير المساحة"
                    buttonText: view.screen.clearButtonText
                    buttonEnabled: !view.screen.clearing
                    onActivated: view.screen.clearCache()
                }
                ActionRow {
                    objectName: "pinRow"
                    icon: "pin"
                    title: "قفل الشاشة ورمز PIN"
                    subtitle: "تغيير رمز PIN لحماية الإعدادات"
                    buttonText: "تغيير PIN"
                    onActivated: view.screen.changePin()
                }
                ActionRow {
                    objectName: "serverRow"
                    icon: "server"
                    title: "رابط الخادم المعتمد"
                    subtitle: view.screen.serverAddress
                    buttonText: "تغيير"
                    onActivated: view.screen.changeServerAddress()
                }

                SectionTitle { text: "إدارة الاتصال والخروج" }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 4
                    spacing: 12
                    OperatorButton {
                        objectName: "unpairButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        kind: OperatorButton.Outlined
                        accent: view.amber
                        iconName: "linkOff"
                        text: "فك الاقتران"
                        textSize: 14
                        implicitHeight: 46
                        onClicked: view.screen.unpair()
                    }
                    OperatorButton {
                        objectName: "closePlayerButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        kind: OperatorButton.Filled
                        accent: view.red
                        iconName: "power"
                        text: "إغلاق المشغل"
                        textSize: 14
                        implicitHeight: 46
                        onClicked: view.screen.closePlayer()
                    }
                }
            }
        }
    }
}
