import QtQuick
import QtQuick.Controls.Basic
import Velquor

// The round × of a dialog's header.
RoundButton {
    id: button

    implicitWidth: 38
    implicitHeight: 38
    Accessible.role: Accessible.Button
    Accessible.name: "إغلاق"
    contentItem: OperatorIcon {
        name: "close"
        color: Qt.rgba(1, 1, 1, 0.8)
        size: 18
    }
    background: Rectangle {
        radius: width / 2
        color: button.down ? Qt.rgba(1, 1, 1, 0.18) : Qt.rgba(1, 1, 1, 0.08)
    }
}
