import QtQuick
import Velquor

// The emergency alert: either the whole screen throbbing in its severity's colours with the kind's
// icon, the title, the message and the safety notice, or a red banner across the top over the content,
// which keeps playing below it. Presses on the alert go nowhere: nothing under it can be touched.
Item {
    id: root

    required property EmergencyOverlay alert
    readonly property EmergencyLayout layout: alert.layout

    objectName: "emergencyOverlay"

    Binding {
        target: root.layout
        property: "availableSize"
        value: Qt.size(root.width, root.height)
    }

    // Full screen.
    Rectangle {
        objectName: "emergencyFullScreen"
        anchors.fill: parent
        visible: !root.alert.banner
        color: root.alert.backgroundColor

        MouseArea {
            anchors.fill: parent
        }

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height, column.implicitHeight + 2 * root.layout.outerMarginY)
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                x: root.layout.outerMarginX
                y: Math.max(root.layout.outerMarginY, (scroller.height - implicitHeight) / 2)
                width: scroller.width - 2 * root.layout.outerMarginX
                spacing: root.layout.spacing

                Rectangle {
                    objectName: "emergencyIcon"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: root.layout.iconSize + 2 * root.layout.iconPadding
                    height: width
                    radius: width / 2
                    color: Qt.rgba(1, 1, 1, 0.2)
                    scale: root.alert.iconScale

                    EmergencyIcon {
                        anchors.centerIn: parent
                        key: root.alert.iconKey
                        size: root.layout.iconSize
                    }
                }
                Text {
                    width: parent.width
                    text: root.alert.titleLine
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: root.layout.titleSize
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width, root.layout.messageMaxWidth)
                    height: message.implicitHeight + 2 * root.layout.messagePaddingY
                    radius: root.layout.messageRadius
                    color: Qt.rgba(0, 0, 0, 0.55)
                    border.width: 2
                    border.color: Qt.rgba(1, 1, 1, 0.24)

                    Text {
                        id: message
                        x: root.layout.messagePaddingX
                        y: root.layout.messagePaddingY
                        width: parent.width - 2 * root.layout.messagePaddingX
                        text: root.alert.message
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: root.layout.messageSize
                        font.bold: true
                        lineHeightMode: Text.FixedHeight
                        lineHeight: root.layout.messageLineHeight
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width, footer.implicitWidth + 2 * root.layout.footerPaddingX)
                    height: footer.implicitHeight + 2 * root.layout.footerPaddingY
                    radius: root.layout.footerRadius
                    color: "white"

                    Text {
                        id: footer
                        x: root.layout.footerPaddingX
                        y: root.layout.footerPaddingY
                        width: parent.width - 2 * root.layout.footerPaddingX
                        text: root.alert.footerText
                        color: root.alert.brightColor
                        font.family: Theme.fontFamily
                        font.pixelSize: root.layout.footerSize
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }

    // Banner.
    Item {
        objectName: "emergencyBanner"
        visible: root.alert.banner
        width: parent.width
        height: banner.height

        SoftShadow {
            anchors.fill: parent
            blur: 16
            offsetY: 4
            color: Qt.rgba(0, 0, 0, 0.5)
        }
        Rectangle {
            id: banner
            width: parent.width
            height: bannerRow.implicitHeight + 28
            color: root.alert.bannerColor

            MouseArea {
                anchors.fill: parent
            }

            Row {
                id: bannerRow
                x: 24
                y: 14
                width: parent.width - 48
                spacing: 14

                EmergencyIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    key: root.alert.iconKey
                    size: 32
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 32 - parent.spacing

                    Text {
                        width: parent.width
                        text: root.alert.title
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.bold: true
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        width: parent.width
                        text: root.alert.message
                        visible: text !== ""
                        color: "white"
                        opacity: 0.95
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
