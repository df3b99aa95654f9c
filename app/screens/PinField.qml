import QtQuick
import QtQuick.Controls.Basic
import Velquor

// A settings PIN field: every character shown as "●", digits keyboard, centred. The owner filters each
// edit in C++ and hands the result to show().
TextField {
    id: field

    property bool error: false
    // What a screen reader calls the field: the label over it.
    property string label
    // On the accessibility bus the field is a MaskedFieldAccessible: named by `label`, and its value is
    // dots, never the digits.
    readonly property bool secretInput: true

    Accessible.role: Accessible.EditableText
    Accessible.description: placeholderText
    property real textSize: 26
    property real spacing: 14

    function show(edit) {
        if (text !== edit.text)
            text = edit.text;
        cursorPosition = edit.cursor;
    }

    echoMode: TextInput.Password
    passwordCharacter: "●"
    placeholderText: "••••"
    placeholderTextColor: Qt.rgba(1, 1, 1, 0.3)
    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
    horizontalAlignment: TextInput.AlignHCenter
    LayoutMirroring.enabled: false
    color: "white"
    font.family: Theme.fontFamily
    font.pixelSize: textSize
    font.bold: true
    font.letterSpacing: spacing
    selectByMouse: false
    implicitHeight: textSize * 2.4
    padding: 10

    background: Rectangle {
        radius: 14
        color: Qt.rgba(15 / 255, 23 / 255, 42 / 255, 0.9)
        border.width: field.error || field.activeFocus ? 2 : 1
        border.color: field.error ? Theme.error : (field.activeFocus ? Theme.primary : Qt.rgba(1, 1, 1, 0.18))
    }
}
