import QtQuick
import Velquor

// A web content view: the page's own view, or, when the web engine's QML module cannot be loaded, the
// error view that says so.
Item {
    id: root

    required property WebItem view

    Loader {
        id: page

        anchors.fill: parent
        Component.onCompleted: page.setSource(root.view.pageViewUrl, { signage: root.view.signage })
        onStatusChanged: {
            if (page.status === Loader.Error)
                root.view.signage.pageCreationFailed("the web engine's QML module could not be loaded");
        }
    }

    Repeater {
        model: page.status === Loader.Error ? [root.view.signage] : []

        WebErrorView {
            required property WebViewSignage modelData

            anchors.fill: parent
            signage: modelData
        }
    }
}
