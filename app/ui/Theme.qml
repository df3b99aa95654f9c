pragma Singleton
import QtQuick

// The one dark theme of the player.
QtObject {
    readonly property color pageBackground: "#0F172A"
    readonly property color primary: "#536DFE"
    readonly property color surface: "#1E293B"
    readonly property color textOnSurface: "white"
    readonly property color textOnPrimary: "black"
    readonly property color secondary: "#03DAC6"
    readonly property color error: "#CF6679"
    readonly property color schemeBackground: "#121212"
    readonly property string fontFamily: "Cairo"
}
