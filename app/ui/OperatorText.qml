import QtQuick
import Velquor

// A text of the operator screens, on the accessibility bus under what it says: plain texts as static
// text, error and status messages (`alert`) as alerts, so a screen reader announces them.
Text {
    property bool alert: false

    color: "white"
    font.family: Theme.fontFamily
    font.pixelSize: 14
    horizontalAlignment: Text.AlignLeft
    wrapMode: Text.Wrap

    Accessible.role: alert ? Accessible.AlertMessage : Accessible.StaticText
    Accessible.name: text
}
