import QtQuick
import Velquor

// The floating message bar of the root.
Item {
    id: root

    required property AppSnackBar bar

    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 32
    width: Math.min(parent.width - 48, 640)
    height: frame.height
    visible: opacity > 0
    opacity: bar.shown ? 1 : 0
    Behavior on opacity {
        NumberAnimation { duration: 180 }
    }

    Rectangle {
        id: frame
        width: parent.width
        height: row.implicitHeight + 28
        radius: 14
        color: root.bar.background
        border.color: root.bar.frameColor
        border.width: 1

        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            spacing: 12
            layoutDirection: Qt.RightToLeft

            Rectangle {
                width: 32
                height: 32
                radius: 16
                color: Qt.rgba(root.bar.iconColor.r, root.bar.iconColor.g, root.bar.iconColor.b, 0.18)
                anchors.verticalCenter: parent.verticalCenter

                SnackBarIcon {
                    anchors.centerIn: parent
                    kind: root.bar.icon
                    color: root.bar.iconColor
                }
            }

            Text {
                width: row.width - 44
                anchors.verticalCenter: parent.verticalCenter
                text: root.bar.message
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
                color: "white"
                font.family: Theme.fontFamily
                font.bold: true
                font.pixelSize: 18
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignRight
            }
        }
    }
}
