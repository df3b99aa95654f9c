import QtQuick
import Velquor
import QtQuick.Controls as Controls

// A modal dialog over the current page. A tap outside dismisses it when the dialog allows that.
Controls.Popup {
    id: popup

    required property Dialog screen
    required property PageStack pageStack

    readonly property Item overlayItem: Controls.Overlay.overlay

    anchors.centerIn: overlayItem
    // The cards size themselves to the scene. Given sizes also keep Qt from shrinking a card to the
    // window's unturned bounds while the scene is turned.
    width: implicitWidth
    height: implicitHeight
    modal: true
    // Keys go to the dialog (Escape among them) and screen readers follow it, also in a window that
    // is not the active one (a kiosk without a window manager).
    focus: true
    onOpened: contentItem.forceActiveFocus()
    // The dim is our own (below): Qt sizes its dimmer to the window, which is wrong while the scene
    // is turned.
    dim: false
    padding: 0
    closePolicy: screen.dismissible && !screen.covered ? Controls.Popup.CloseOnPressOutside | Controls.Popup.CloseOnEscape
                                                       : Controls.Popup.NoAutoClose
    background: null

    // Dialogs are dark cards on a dimmed page. Made before the popup first opens, the dim lies under
    // this dialog and over any dialog opened earlier.
    readonly property Item dimmer: Rectangle {
        parent: popup.overlayItem
        anchors.fill: parent
        visible: popup.visible
        color: Qt.rgba(0, 0, 0, 0.6)
    }

    contentItem: Loader {
        Component.onCompleted: setSource(popup.screen.viewUrl, { screen: popup.screen })
    }

    // The popup's own item is what screen readers see as the dialog: it takes the dialog's title.
    Binding {
        target: popup.contentItem.parent
        property: "Accessible.name"
        value: popup.screen.title
    }

    property bool closedByStack: false

    onClosed: {
        // Closed by a tap outside: the dialog answers nothing. Stepping aside for a page is no answer.
        if (!closedByStack && !screen.covered)
            screen.dismiss();
    }

    Connections {
        target: popup.screen
        function onCoveredChanged() {
            if (popup.screen.covered)
                popup.close();
            else if (!popup.closedByStack)
                popup.open();
        }
    }

    // The dialog finished: close the popup; its screen goes once the popup is destroyed.
    function release() {
        closedByStack = true;
        close();
        popup.destroy();
    }

    Component.onDestruction: pageStack.releaseScreen(screen)
}
