import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velquor

// The error details dialog: title, message, the technical details on demand, copy, close and retry.
// Everything it shows comes from the ErrorDetailsDialog; taps go back to it.
DialogCard {
    id: view

    required property ErrorDetailsDialog screen

    readonly property color errorRed: "#EF4444"
    readonly property color amber: "#FBBF24"
    readonly property int margin: 24

    implicitWidth: Math.min(550, areaWidth - 32)
    implicitHeight: Math.min(column.implicitHeight + 2 * margin, areaHeight - 32)
    color: Theme.surface
    radius: 20

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    // In the margin beside the content (mirrored to the left), so it never covers the text.
    ScrollBar {
        id: scrollBar

        anchors.top: flick.top
        anchors.bottom: flick.bottom
        anchors.right: parent.right
        anchors.rightMargin: 6
        orientation: Qt.Vertical
        policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    Flickable {
        id: flick

        anchors.fill: parent
        anchors.margins: view.margin
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: scrollBar

        ColumnLayout {
            id: column

            width: flick.width
            spacing: 16

            // Mirrored with the rest: the badge sits at the right, the title to its left.
            Item {
                objectName: "titleRow"
                Layout.fillWidth: true
                implicitHeight: Math.max(badge.height, title.implicitHeight)

                Rectangle {
                    id: badge

                    objectName: "errorBadge"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    height: 44
                    radius: 22
                    color: Qt.rgba(0.94, 0.27, 0.27, 0.15)

                    OperatorIcon {
                        anchors.centerIn: parent
                        size: 24
                        color: view.errorRed
                        name: "error"
                    }
                }

                Label {
                    id: title

                    anchors.left: badge.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.screen.title
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    font.bold: true
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }

            Label {
                Layout.fillWidth: true
                text: view.screen.message
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Qt.rgba(1, 1, 1, 0.85)
                font.family: Theme.fontFamily
                font.pixelSize: 14
                lineHeight: 1.5
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }

            Item {
                objectName: "detailsToggle"
                Layout.fillWidth: true
                implicitHeight: toggleRow.implicitHeight + 12
                // A tap target, so a button for the screen reader, named by what it does now.
                Accessible.role: Accessible.Button
                Accessible.name: view.screen.toggleText
                Accessible.onPressAction: view.screen.toggleExpanded()

                RowLayout {
                    id: toggleRow

                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 6

                    Label {
                        Layout.fillWidth: true
                        text: view.screen.toggleText
                        color: Theme.primary
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.bold: true
                        horizontalAlignment: Text.AlignLeft
                    }
                    OperatorIcon {
                        size: 18
                        color: Theme.primary
                        name: view.screen.expanded ? "expandLess" : "expandMore"
                    }
                }

                TapHandler {
                    onTapped: view.screen.toggleExpanded()
                }
            }

            Rectangle {
                objectName: "detailsBox"
                visible: view.screen.expanded
                Layout.fillWidth: true
                implicitHeight: detailsColumn.implicitHeight + 24
                color: Theme.pageBackground
                radius: 12
                border.color: Qt.rgba(1, 1, 1, 0.1)
                border.width: 1

                ColumnLayout {
                    id: detailsColumn

                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8

                    TextEdit {
                        Layout.fillWidth: true
                        // Technical text reads left to right.
                        LayoutMirroring.enabled: false
                        text: view.screen.detailsText
                        readOnly: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                        color: view.amber
                        selectionColor: Theme.primary
                        font.family: "monospace"
                        font.pixelSize: 11
                        horizontalAlignment: TextEdit.AlignLeft
                    }

                    Button {
                        objectName: "copyButton"
                        Layout.alignment: Qt.AlignRight
                        Accessible.name: "نسخ التفاصيل"
                        flat: true
                        padding: 6
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        onClicked: view.screen.copyDetails()

                        contentItem: RowLayout {
                            spacing: 6
                            OperatorIcon {
                                size: 16
                                color: Theme.primary
                                name: "copy"
                            }
                            Label {
                                text: "نسخ التفاصيل"
                                color: Theme.primary
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                                font.bold: true
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 8

                Item {
                    Layout.fillWidth: true
                }

                Button {
                    objectName: "closeButton"
                    flat: true
                    Accessible.name: "إغلاق"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    onClicked: view.screen.closeDialog()

                    contentItem: Label {
                        text: "إغلاق"
                        color: Theme.primary
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }

                Button {
                    objectName: "retryButton"
                    visible: view.screen.hasRetry
                    Accessible.name: "إعادة المحاولة"
                    highlighted: true
                    horizontalPadding: 18
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    onClicked: view.screen.retry()

                    background: Rectangle {
                        implicitHeight: 40
                        radius: 10
                        color: Theme.primary
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        OperatorIcon {
                            size: 18
                            color: "white"
                            name: "refresh"
                        }
                        Label {
                            text: "إعادة المحاولة"
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.bold: true
                        }
                    }
                }
            }
        }
    }
}
