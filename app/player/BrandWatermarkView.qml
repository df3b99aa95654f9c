import QtQuick
import Velquor

// The brand mark in a bottom corner: the logo in its circle and the maker's address, glowing while the
// display is online, dimmed without network.
Item {
    id: root

    required property BrandWatermark mark

    objectName: "brandWatermark"
    width: column.width
    height: column.height
    x: mark.placedLeft ? mark.sideMargin : parent.width - width - mark.sideMargin
    y: parent.height - height - mark.bottomMargin
    opacity: mark.opacity

    Behavior on x { NumberAnimation { duration: root.mark.placementAnimationMs; easing.type: Easing.OutCubic } }
    Behavior on y { NumberAnimation { duration: root.mark.placementAnimationMs; easing.type: Easing.OutCubic } }
    Behavior on opacity { NumberAnimation { duration: root.mark.opacityAnimationMs } }

    Column {
        id: column
        spacing: 2

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.mark.logoSide
            height: root.mark.logoSide

            SoftHalo {
                anchors.centerIn: parent
                visible: root.mark.online
                color: Qt.rgba(56 / 255, 189 / 255, 248 / 255, 0.35)
                radius: root.mark.blueHaloRadius
                solidStop: root.mark.blueHaloSolidStop
                halfStop: root.mark.blueHaloHalfStop
            }
            SoftHalo {
                anchors.centerIn: parent
                visible: root.mark.online
                color: Qt.rgba(0, 229 / 255, 1, 0.55)
                radius: root.mark.cyanHaloRadius
                solidStop: root.mark.cyanHaloSolidStop
                halfStop: root.mark.cyanHaloHalfStop
            }
            SoftHalo {
                anchors.centerIn: parent
                visible: !root.mark.online
                color: Qt.rgba(0, 0, 0, 0.22)
                radius: root.mark.shadowHaloRadius
                solidStop: root.mark.shadowHaloSolidStop
                halfStop: root.mark.shadowHaloHalfStop
            }
            Image {
                anchors.fill: parent
                source: root.mark.logoSource
                sourceSize.width: width * 2
                sourceSize.height: height * 2
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
        }

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: address.implicitWidth
            height: address.implicitHeight

            Text {
                x: -1
                text: address.text
                font: address.font
                color: "#00E5FF"
                opacity: 0.35
            }
            Text {
                y: -1
                text: address.text
                font: address.font
                color: "#00E5FF"
                opacity: 0.3
            }
            Text {
                x: 1
                text: address.text
                font: address.font
                color: "#8B5CF6"
                opacity: 0.35
            }
            Text {
                y: 1
                text: address.text
                font: address.font
                color: "#8B5CF6"
                opacity: 0.3
            }
            Text {
                id: address
                text: root.mark.webAddress
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: root.mark.fontSize
                font.bold: true
                LayoutMirroring.enabled: false
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
