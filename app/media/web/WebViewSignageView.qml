pragma ComponentBehavior: Bound

import QtQuick
import QtWebEngine
import Velquor

// A web page filling its box, or the error view in its place. The page's web view is made here, handed to
// its WebViewSignage (which decides everything it loads) and forwards its page events there; when its
// render process dies it is made again, as a new generation.
Rectangle {
    id: root

    required property WebViewSignage signage

    color: Theme.pageBackground

    // A new generation gives a new list, and the repeater makes a new web view.
    Repeater {
        model: root.signage.wantsPage ? [root.signage.pageGeneration] : []

        WebEngineView {
            id: page

            // The generation; the page's state is the view's signage.
            required property int modelData
            readonly property WebViewSignage signage: root.signage

            objectName: "signageWebView"
            anchors.fill: parent
            visible: !page.signage.hasError
            // Pages without a profile of ours run in the engine's default one (null leaves the view dead).
            profile: page.signage.profile ?? WebEngine.defaultProfile
            backgroundColor: Theme.pageBackground
            settings.javascriptEnabled: true
            settings.javascriptCanOpenWindows: true
            settings.javascriptCanAccessClipboard: false
            settings.localStorageEnabled: true
            settings.playbackRequiresUserGesture: false
            settings.showScrollBars: false
            settings.fullScreenSupportEnabled: true
            settings.errorPageEnabled: false
            settings.focusOnNavigationEnabled: false

            onLoadingChanged: loadingInfo => page.signage.loadingChanged(loadingInfo)
            onLoadProgressChanged: page.signage.loadProgressed(page.loadProgress)
            onFeaturePermissionRequested: (securityOrigin, feature) => page.grantFeaturePermission(
                securityOrigin, feature, page.signage.permissionRequested(page, securityOrigin, feature))
            onRenderProcessTerminated: (terminationStatus, exitCode) => page.signage.renderProcessTerminated(
                page, terminationStatus, exitCode)
            // Windows a page opens by script open in its own place: a screen has only the one.
            onNewWindowRequested: request => request.openIn(page)
            Component.onCompleted: page.signage.attachView(page)
        }
    }

    Repeater {
        model: root.signage.hasError || !root.signage.wantsPage ? [root.signage] : []

        WebErrorView {
            required property WebViewSignage modelData

            anchors.fill: parent
            signage: modelData
        }
    }
}
