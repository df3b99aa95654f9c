import QtQuick
import QtQuick.Layouts
import Velquor

// The settings panel's storage box: whether the folders can be written, the cached files, and the
// download in progress. Right to left like the panel; sizes and file names read left to right.
Rectangle {
    id: box

    required property StorageFacts facts

    implicitHeight: rows.implicitHeight + 8
    radius: 14
    color: Qt.rgba(15 / 255, 23 / 255, 42 / 255, 0.7)
    border.color: box.facts.writable ? Qt.rgba(1, 1, 1, 0.06) : "#EF4444"

    component Divider: Rectangle {
        Layout.fillWidth: true
        height: 1
        color: Qt.rgba(1, 1, 1, 0.06)
    }

    ColumnLayout {
        id: rows
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 4
        spacing: 0

        FactRow {
            objectName: "storageFact"
            icon: box.facts.writable ? "storage" : "warning"
            label: "التخزين"
            value: box.facts.storageText
            valueColor: box.facts.writable ? "white" : "#F87171"
            valueWrapMode: TextEdit.Wrap
            // Arabic text takes a second line's height in a wrapping TextEdit; it stays level with its label.
            valueVerticalAlignment: TextEdit.AlignVCenter
        }
        Divider {}
        FactRow {
            objectName: "cachedFact"
            icon: "cleaning"
            label: "الملفات المخزنة"
            value: box.facts.cachedText
            valueWrapMode: TextEdit.Wrap
            valueVerticalAlignment: TextEdit.AlignVCenter
        }
        Divider {
            visible: box.facts.downloading
        }
        FactRow {
            objectName: "downloadFact"
            visible: box.facts.downloading
            icon: "cloudDownload"
            label: "جاري التنزيل"
            value: box.facts.downloadText
            valueWrapMode: TextEdit.Wrap
            valueVerticalAlignment: TextEdit.AlignVCenter
        }
    }
}
