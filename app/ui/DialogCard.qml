import QtQuick
import QtQuick.Templates as T

// The card of a modal dialog. Sizes follow the area the card is centred in: the scene, which is not the
// window while the scene is turned.
Rectangle {
    readonly property real areaWidth: T.Overlay.overlay ? T.Overlay.overlay.width : 0
    readonly property real areaHeight: T.Overlay.overlay ? T.Overlay.overlay.height : 0
}
