import QtQuick
import QtQuick.Controls.Basic

// The player's concealed settings entry: a dark round button with a gear.
RoundButton {
    id: button

    implicitWidth: 46
    implicitHeight: 46
    Accessible.role: Accessible.Button
    Accessible.name: "الإعدادات"
    contentItem: Item {
        PlayerIcon {
            anchors.centerIn: parent
            name: "gear"
            color: Qt.rgba(1, 1, 1, 0.9)
            size: 22
        }
    }
    background: Rectangle {
        radius: width / 2
        color: button.down ? Qt.rgba(0.12, 0.16, 0.23, 0.95) : Qt.rgba(0.06, 0.09, 0.16, 0.82)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
}
