import QtQuick
import Velquor

// One page of the root stack: loads the screen's own view and gives the screen back to the page stack
// once the view is gone for good. A focus scope, so the keyboard comes back to the item the view had
// given it (the player's content) when the page gets the focus again.
FocusScope {
    id: host

    required property Screen screen
    required property PageStack pageStack

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        Component.onCompleted: setSource(host.screen.viewUrl, { screen: host.screen })
    }

    // The stack view destroys the page after its exit transition; only then may the screen go, so no
    // binding of the view ever sees it deleted.
    Component.onDestruction: pageStack.releaseScreen(screen)
}
