import QtQuick
import QtQuick.Layouts
import Velquor

// One fact of the settings panel's boxes: icon, label, and the value, selectable (an identifier can be
// copied for support) and at most two lines.
RowLayout {
    id: fact

    property string icon
    property string label
    property string value
    property color valueColor: "white"
    property int valueWrapMode: TextEdit.WrapAnywhere
    property int valueVerticalAlignment: TextEdit.AlignTop

    Layout.fillWidth: true
    Layout.margins: 8
    spacing: 10

    OperatorIcon {
        name: fact.icon
        color: Qt.rgba(1, 1, 1, 0.55)
        size: 18
    }
    OperatorText {
        text: fact.label
        color: Qt.rgba(1, 1, 1, 0.65)
        font.pixelSize: 13
        wrapMode: Text.NoWrap
    }
    TextEdit {
        id: value
        Layout.fillWidth: true
        Layout.maximumHeight: valueMetrics.height * 2 + 2
        text: fact.value
        readOnly: true
        selectByMouse: true
        wrapMode: fact.valueWrapMode
        clip: true
        color: fact.valueColor
        selectionColor: Theme.primary
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.bold: true
        horizontalAlignment: TextEdit.AlignLeft
        verticalAlignment: fact.valueVerticalAlignment
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        FontMetrics {
            id: valueMetrics
            font: value.font
        }
    }
}
