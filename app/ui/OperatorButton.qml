import QtQuick
import QtQuick.Controls.Basic
import Velquor

// The buttons of the operator screens: filled, outlined or text, with an optional icon. While busy it
// shows a spinning ring instead of icon and label (the caller also disables it).
Button {
    id: button

    enum Kind { Filled, Outlined, Plain }

    property int kind: OperatorButton.Filled
    property string iconName: ""
    property bool busy: false
    property real ringSize: 18
    property real ringWidth: 2
    property real textSize: 16
    property color accent: Theme.primary
    // Only the icon turns into the ring; the label stays (the connection test button).
    property bool ringReplacesIconOnly: false

    readonly property color foreground: kind === OperatorButton.Filled ? "white" : accent

    implicitHeight: 52
    padding: 12
    font.family: Theme.fontFamily
    font.pixelSize: textSize
    font.bold: true
    hoverEnabled: true

    // Named by its label, also while the ring stands in for it.
    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: Math.max(children[0].implicitHeight, button.ringSize)

        Row {
            anchors.centerIn: parent
            spacing: 8
            visible: !button.busy || button.ringReplacesIconOnly

            BusyRing {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.busy && button.ringReplacesIconOnly
                size: button.ringSize
                lineWidth: button.ringWidth
                color: button.foreground
            }
            OperatorIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName !== "" && !button.busy
                name: button.iconName
                color: button.foreground
                size: button.textSize + 4
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.foreground
                opacity: button.enabled || button.busy ? 1 : 0.5
            }
        }
        BusyRing {
            anchors.centerIn: parent
            visible: button.busy && !button.ringReplacesIconOnly
            size: button.ringSize
            lineWidth: button.ringWidth
            color: button.foreground
        }
    }

    background: Rectangle {
        radius: 14
        color: {
            if (button.kind === OperatorButton.Filled)
                return button.enabled || button.busy ? (button.down ? Qt.darker(button.accent, 1.2) : button.accent)
                                                     : Qt.rgba(button.accent.r, button.accent.g, button.accent.b, 0.45);
            return button.down ? Qt.rgba(button.accent.r, button.accent.g, button.accent.b, 0.15) : "transparent";
        }
        border.width: button.kind === OperatorButton.Outlined ? 1.5 : 0
        border.color: Qt.rgba(button.accent.r, button.accent.g, button.accent.b, button.enabled ? 0.9 : 0.4)
    }
}
