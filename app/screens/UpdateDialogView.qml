import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velquor

// The update card: header, the two versions side by side, the release notes, and either the progress
// block or the error box and the buttons. Right to left; versions and builds are written left to right.
DialogCard {
    id: view

    required property UpdateDialog screen

    readonly property color accent: screen.forced ? "#EF4444" : "#00E5FF"

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    implicitWidth: screen.cardWidth(areaWidth)
    implicitHeight: Math.min(content.implicitHeight + 48, areaHeight - 32)
    width: implicitWidth
    height: implicitHeight
    radius: 22
    color: "#0B1220"
    border.width: 1.5
    border.color: Qt.rgba(accent.r, accent.g, accent.b, 0.55)

    component VersionColumn: ColumnLayout {
        property string label
        property string version
        property string build
        property color tone: "white"
        spacing: 2
        OperatorText {
            Layout.alignment: Qt.AlignHCenter
            text: parent.label
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 12
        }
        OperatorText {
            Layout.alignment: Qt.AlignHCenter
            text: parent.version
            color: parent.tone
            font.pixelSize: 18
            font.bold: true
        }
        OperatorText {
            Layout.alignment: Qt.AlignHCenter
            text: parent.build
            color: Qt.rgba(1, 1, 1, 0.5)
            font.pixelSize: 12
        }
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
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                Rectangle {
                    width: 46
                    height: 46
                    radius: 23
                    color: Qt.rgba(view.accent.r, view.accent.g, view.accent.b, 0.15)
                    OperatorIcon {
                        anchors.centerIn: parent
                        name: view.screen.forced ? "warning" : "systemUpdate"
                        color: view.accent
                        size: 24
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    OperatorText {
                        objectName: "updateTitle"
                        Layout.fillWidth: true
                        text: view.screen.title
                        font.pixelSize: 18
                        font.bold: true
                    }
                    OperatorText {
                        Layout.fillWidth: true
                        text: view.screen.releaseLine
                        color: Qt.rgba(1, 1, 1, 0.65)
                        font.pixelSize: 13
                    }
                }
                CloseButton {
                    objectName: "updateCloseButton"
                    visible: view.screen.closeShown
                    onClicked: view.screen.putOff()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                height: 1
                color: Qt.rgba(1, 1, 1, 0.1)
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: versions.implicitHeight + 28
                radius: 14
                color: Qt.rgba(1, 1, 1, 0.04)
                border.color: Qt.rgba(1, 1, 1, 0.08)

                RowLayout {
                    id: versions
                    anchors.fill: parent
                    anchors.margins: 14
                    VersionColumn {
                        Layout.fillWidth: true
                        label: "الإصدار الحالي"
                        version: view.screen.currentVersion
                        build: view.screen.currentBuild
                    }
                    OperatorIcon {
                        name: "arrowForward"
                        color: view.accent
                        size: 22
                    }
                    VersionColumn {
                        Layout.fillWidth: true
                        label: "الإصدار الجديد"
                        version: view.screen.newVersion
                        build: view.screen.newBuild
                        tone: view.accent
                    }
                }
            }

            OperatorText {
                objectName: "notesHeading"
                Layout.fillWidth: true
                visible: view.screen.hasNotes
                text: "ما الجديد في هذا التحديث:"
                font.pixelSize: 14
                font.bold: true
            }
            Rectangle {
                objectName: "notesBox"
                Layout.fillWidth: true
                visible: view.screen.hasNotes
                implicitHeight: Math.min(120, notes.implicitHeight + 24)
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.04)
                border.color: Qt.rgba(1, 1, 1, 0.08)

                Flickable {
                    anchors.fill: parent
                    anchors.margins: 12
                    contentHeight: notes.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    OperatorText {
                        id: notes
                        width: parent.width
                        text: view.screen.notes
                        color: Qt.rgba(1, 1, 1, 0.8)
                        font.pixelSize: 13
                        lineHeight: 1.35
                    }
                }
            }

            ColumnLayout {
                objectName: "progressBlock"
                Layout.fillWidth: true
                visible: view.screen.progressShown
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    OperatorText {
                        Layout.fillWidth: true
                        text: view.screen.progressText
                        alert: true
                        font.pixelSize: 13
                    }
                    OperatorText {
                        LayoutMirroring.enabled: false
                        text: view.screen.progressPercentText
                        color: view.accent
                        font.pixelSize: 13
                        font.bold: true
                    }
                }
                ProgressBar {
                    id: bar
                    Layout.fillWidth: true
                    indeterminate: view.screen.progressIndeterminate
                    value: view.screen.progressFraction
                    Accessible.name: view.screen.progressText
                    background: Rectangle {
                        implicitHeight: 10
                        radius: 5
                        color: Qt.rgba(1, 1, 1, 0.08)
                    }
                    contentItem: Item {
                        // Where the moving piece of a bar without a value stands, 0 to 1.
                        property real sweep
                        implicitHeight: 10
                        Rectangle {
                            // Filled from the right, as the card reads.
                            width: bar.indeterminate ? parent.width * 0.35 : bar.position * parent.width
                            height: parent.height
                            radius: 5
                            color: view.accent
                            x: bar.indeterminate ? parent.sweep * (parent.width - width) : parent.width - width
                        }
                        // Moves only while the bar is without a value and on screen.
                        NumberAnimation on sweep {
                            from: 0
                            to: 1
                            duration: 1200
                            loops: Animation.Infinite
                            running: bar.indeterminate && bar.visible
                        }
                    }
                }
                OperatorText {
                    Layout.fillWidth: true
                    text: view.screen.waitNote
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: 12
                    horizontalAlignment: Text.AlignHCenter
                }
            }

            Rectangle {
                objectName: "updateErrorBox"
                Layout.fillWidth: true
                visible: view.screen.errorShown
                implicitHeight: errorRow.implicitHeight + 24
                radius: 12
                color: Qt.rgba(239 / 255, 68 / 255, 68 / 255, 0.12)
                border.color: "#EF4444"

                RowLayout {
                    id: errorRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    OperatorIcon {
                        Layout.alignment: Qt.AlignTop
                        name: "error"
                        color: "#EF4444"
                        size: 22
                    }
                    OperatorText {
                        objectName: "updateErrorText"
                        Layout.fillWidth: true
                        text: view.screen.errorMessage
                        alert: true
                        color: "#FECACA"
                        font.bold: true
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                visible: view.screen.buttonsShown
                spacing: 12

                OperatorButton {
                    objectName: "laterButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    visible: view.screen.laterShown
                    kind: OperatorButton.Outlined
                    accent: Qt.rgba(1, 1, 1, 0.75)
                    text: "تذكيري لاحقاً"
                    textSize: 14
                    onClicked: view.screen.putOff()
                }
                OperatorButton {
                    objectName: "startUpdateButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    kind: OperatorButton.Filled
                    accent: view.screen.forced ? "#EF4444" : Theme.primary
                    iconName: "cloudDownload"
                    text: view.screen.mainButtonText
                    textSize: 14
                    onClicked: view.screen.startUpdate()
                }
            }
        }
    }
}
