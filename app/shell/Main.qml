import QtQuick
import QtQuick.Controls
import Velquor

// The window of the player. It mirrors the root page stack and shows the message area; everything it
// shows is decided in C++.
ApplicationWindow {
    id: window

    readonly property PageStack pageStack: RootApplication.pageStack
    // Quarter turns of the whole scene inside the window, set by the host's window control: a portrait
    // display behind a landscape output shows its pages turned by one.
    property int sceneQuarterTurns: 0

    width: 1280
    height: 720
    visible: true
    title: RootApplication.title
    color: Theme.pageBackground
    font.family: Theme.fontFamily

    Component {
        id: pageHost
        PageHost {}
    }
    Component {
        id: dialogHost
        DialogHost {}
    }

    property var openDialogs: []
    property bool fadeNextReplace: false

    // Everything the window shows, turned as a whole; input follows the turn, since Qt Quick maps each
    // event through the items' transforms.
    Item {
        id: scene
        objectName: "scene"

        readonly property bool sideways: window.sceneQuarterTurns % 2 !== 0
        readonly property Item overlay: Overlay.overlay

        width: sideways ? parent.height : parent.width
        height: sideways ? parent.width : parent.height
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        rotation: window.sceneQuarterTurns * 90

        StackView {
            id: stack
            anchors.fill: parent

            // The splash's hand-over: the next screen fades in over the splash, which stays put beneath it.
            replaceEnter: Transition {
                NumberAnimation {
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: window.fadeNextReplace ? 900 : 250
                    easing.type: window.fadeNextReplace ? Easing.Bezier : Easing.Linear
                    easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                }
            }
            replaceExit: Transition {
                NumberAnimation {
                    property: "opacity"
                    from: 1
                    to: window.fadeNextReplace ? 1 : 0
                    duration: window.fadeNextReplace ? 900 : 250
                }
            }
        }

    }

    // Over the dialogs too: a message is mostly the answer to something done in one. The overlay
    // lets taps through to what lies below the bar.
    SnackBarView {
        parent: scene.overlay
        bar: RootApplication.snackBar
        z: 10
    }

    // Dialogs live in the window's overlay, outside the scene: it takes the scene's place and turn.
    PlacementFollower {
        leader: scene
        follower: scene.overlay
    }

    Connections {
        target: window.pageStack

        function onPagePushed(page) {
            stack.push(pageHost, { screen: page, pageStack: window.pageStack });
        }
        function onPageReplaced(page, fade) {
            window.fadeNextReplace = fade;
            stack.replace(pageHost, { screen: page, pageStack: window.pageStack });
        }
        function onPagePopped() {
            stack.pop();
        }
        function onDialogOpened(dialog) {
            const popup = dialogHost.createObject(scene, { screen: dialog, pageStack: window.pageStack }) as DialogHost;
            window.openDialogs.push(popup);
            popup.open();
        }
        function onDialogClosed(dialog) {
            const index = window.openDialogs.findIndex(popup => popup.screen === dialog);
            if (index < 0)
                return;
            window.openDialogs.splice(index, 1)[0].release();
            // The last dialog gone: the keyboard goes back to the page (the player's Menu key).
            if (window.openDialogs.length === 0 && stack.currentItem)
                stack.currentItem.forceActiveFocus();
        }
    }

    Component.onCompleted: {
        pageStack.attachView();
        if (pageStack.currentPage)
            stack.push(pageHost, { screen: pageStack.currentPage, pageStack: window.pageStack });
    }
}
