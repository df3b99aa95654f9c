import QtQuick
import QtQuick.Controls
import Velquor

// The window of the player. It mirrors the root page stack and shows the message area; everything it
// shows is decided in C++.
ApplicationWindow {
    id: window

    readonly property PageStack pageStack: RootApplication.pageStack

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

    SnackBarView {
        bar: RootApplication.snackBar
        z: 10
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
            const popup = dialogHost.createObject(window.contentItem, { screen: dialog, pageStack: window.pageStack }) as DialogHost;
            window.openDialogs.push(popup);
            popup.open();
        }
        function onDialogClosed(dialog) {
            const index = window.openDialogs.findIndex(popup => popup.screen === dialog);
            if (index < 0)
                return;
            window.openDialogs.splice(index, 1)[0].release();
        }
    }

    Component.onCompleted: {
        pageStack.attachView();
        if (pageStack.currentPage)
            stack.push(pageHost, { screen: pageStack.currentPage, pageStack: window.pageStack });
    }
}
