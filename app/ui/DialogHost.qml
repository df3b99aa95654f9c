import QtQuick
import Velquor
import QtQuick.Controls as Controls

// A modal dialog over the current page. A tap outside dismisses it when the dialog allows that.
Controls.Popup {
    id: popup

    required property Dialog screen
    required property PageStack pageStack

    anchors.centerIn: Controls.Overlay.overlay
    modal: true
    padding: 0
    closePolicy: screen.dismissible ? Controls.Popup.CloseOnPressOutside | Controls.Popup.CloseOnEscape : Controls.Popup.NoAutoClose
    background: null
    // Dialogs are dark cards on a dimmed page.
    Controls.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.6)
    }

    contentItem: Loader {
        Component.onCompleted: setSource(popup.screen.viewUrl, { screen: popup.screen })
    }

    property bool closedByStack: false

    onClosed: {
        // Closed by a tap outside: the dialog answers nothing.
        if (!closedByStack)
            screen.dismiss();
    }

    // The dialog finished: close the popup; its screen goes once the popup is destroyed.
    function release() {
        closedByStack = true;
        close();
        popup.destroy();
    }

    Component.onDestruction: pageStack.releaseScreen(screen)
}
