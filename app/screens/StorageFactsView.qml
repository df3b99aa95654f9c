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

    component FactRow: RowLayout {
        id: fact
        property string icon
        property string label
        property string value
        property color valueColor: "white"
        Layout.fillWidth: true
        Layout.margins: 8
        spacing: 10
        OperatorIcon {
            name: fact.icon
            color: Qt.rgba(1, 1, 1, 0.55)
            size: 18
        }
        OperatorText {
            text: fact.label
            color: Qt.rgba(1, 1, 1, 0.65)
            font.pixelSize: 13
            wrapMode: Text.NoWrap
        }
        // As the device facts: selectable, at most two lines.
        TextEdit {
            id: value
            Layout.fillWidth: true
            Layout.maximumHeight: valueMetrics.height * 2 + 2
            text: fact.value
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            clip: true
            color: fact.valueColor
            selectionColor: Theme.primary
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.bold: true
            horizontalAlignment: TextEdit.AlignLeft
            // Arabic text takes a second line's height in a wrapping TextEdit; it stays level with its label.
            verticalAlignment: TextEdit.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            FontMetrics {
                id: valueMetrics
                font: value.font
            }
        }
    }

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
        }
        Divider {}
        FactRow {
            objectName: "cachedFact"
            icon: "cleaning"
            label: "الملفات المخزنة"
            value: box.facts.cachedText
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
        }
    }
}
