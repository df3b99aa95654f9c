import QtQuick
import Velquor

// The waiting view, until the first configuration arrives: spinner, three lines, the countdown and the
// two buttons. No settings button, gestures or keys here.
Rectangle {
    id: root

    required property PlayerWaiting waiting

    objectName: "playerWaiting"
    color: Theme.pageBackground

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 0

        BusyRing {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 38
            lineWidth: 3
            color: Theme.primary
        }
        Item { width: 1; height: 24 }
        Text {
            width: parent.width
            text: "جارٍ جلب إعدادات ومزامنة الشاشة..."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 10 }
        Text {
            width: parent.width
            text: "يطلب التطبيق الاتصال بالإنترنت - يتم إعادة فحص المزامنة مع النظام كل 10 ثوانٍ تلقائياً"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 10 }
        Text {
            objectName: "countdownText"
            width: parent.width
            text: root.waiting.countdownText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Qt.rgba(1, 1, 1, 0.38)
            font.family: Theme.fontFamily
            font.pixelSize: 11
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 24 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            OperatorButton {
                objectName: "checkSyncButton"
                kind: OperatorButton.Filled
                text: "فحص المزامنة الآن"
                iconName: "cloudSync"
                textSize: 14
                implicitHeight: 44
                onClicked: root.waiting.checkSyncNow()
            }
            OperatorButton {
                objectName: "restartNowButton"
                kind: OperatorButton.Outlined
                accent: "#FFD740"
                text: "إعادة البدء الآن"
                iconName: "restore"
                textSize: 14
                implicitHeight: 44
                onClicked: root.waiting.restartNow()
            }
        }
    }
}
