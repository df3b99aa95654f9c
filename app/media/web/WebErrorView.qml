import QtQuick
import QtQuick.Layouts
import Velquor

// What stands in for a web page that could not be loaded: the address, the reason, the countdown to the
// next attempt and a button to try at once, on dark slate.
Rectangle {
    id: root

    required property WebViewSignage signage

    color: Theme.pageBackground

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(540, root.width - 48)
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 86
            implicitHeight: 86
            radius: 43
            color: Qt.rgba(1, 0.76, 0.03, 0.12)

            OperatorIcon {
                anchors.centerIn: parent
                name: "cloudOff"
                size: 54
                lineWidth: 1.8
                color: "#FFC107"
            }
        }

        Text {
            Layout.topMargin: 16
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "تعذر جلب موقع الويب الحي"
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.bold: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            Layout.topMargin: 6
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.signage.url
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.54)
            font.family: Theme.fontFamily
            font.pixelSize: 12
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 4
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Rectangle {
            Layout.topMargin: 10
            Layout.fillWidth: true
            visible: root.signage.errorMessage !== ""
            implicitHeight: message.implicitHeight + 16
            radius: 8
            color: Qt.rgba(1, 0.32, 0.32, 0.1)
            border.width: 1
            border.color: Qt.rgba(1, 0.32, 0.32, 0.45)

            Text {
                id: message

                anchors.fill: parent
                anchors.margins: 8
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: root.signage.errorMessage
                textFormat: Text.PlainText
                color: "#FF8A80"
                font.family: Theme.fontFamily
                font.pixelSize: 11
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Text {
            Layout.topMargin: 16
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.signage.retryText
            color: "#FFC107"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        OperatorButton {
            objectName: "webRetryButton"
            Layout.topMargin: 14
            Layout.alignment: Qt.AlignHCenter
            kind: OperatorButton.Filled
            accent: "#536DFE"
            iconName: "refresh"
            textSize: 14
            text: "إعادة المحاولة الآن"
            onClicked: root.signage.retryNow()
        }
    }
}
