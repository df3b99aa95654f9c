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

    Repeater {
        model: root.signage.wantsPage ? [root.signage.pageGeneration] : []

        WebEngineView {
            id: page

            objectName: "signageWebView"
            anchors.fill: parent
            visible: !root.signage.hasError
            profile: root.signage.profile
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

            onLoadingChanged: loadingInfo => root.signage.loadingChanged(loadingInfo)
            onFeaturePermissionRequested: (securityOrigin, feature) => page.grantFeaturePermission(
                securityOrigin, feature, root.signage.permissionRequested(page, securityOrigin, feature))
            onRenderProcessTerminated: (terminationStatus, exitCode) => root.signage.renderProcessTerminated(
                page, terminationStatus, exitCode)
            // Windows a page opens by script open in its own place: a screen has only the one.
            onNewWindowRequested: request => request.openIn(page)
            Component.onCompleted: root.signage.attachView(page)
        }
    }

    Loader {
        anchors.fill: parent
        active: root.signage.hasError || !root.signage.wantsPage
        sourceComponent: WebErrorView {
            signage: root.signage
        }
    }
}
