import QtQuick
import QtQuick.Shapes
import Velquor

// An announcement: radial gradient, two decorative circles, the card and the progress bar. Every value
// comes from the AnnouncementCard; this file only draws.
Item {
    id: root

    required property AnnouncementCard view
    readonly property AnnouncementCardLayout metrics: root.view.layout

    objectName: "announcementCard"
    clip: true
    // Fading out, the whole card is drawn once and then only blended (see the card below).
    layer.enabled: root.view.retiring

    Binding {
        target: root.metrics
        property: "availableSize"
        value: Qt.size(root.width, root.height)
    }

    // 1. The background: centred slightly above the middle, clamped at its edge. While the card fades
    // in, the gradient is drawn once and then only blended.
    Shape {
        anchors.fill: parent
        layer.enabled: root.view.fadeIn < 1
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: root.width / 2
                centerY: root.height * 0.4
                focalX: centerX
                focalY: centerY
                centerRadius: 1.2 * Math.min(root.width, root.height)
                spread: ShapeGradient.PadSpread
                GradientStop { position: 0; color: root.view.gradientCenterColor }
                GradientStop { position: 0.5; color: root.view.gradientMiddleColor }
                GradientStop { position: 1; color: root.view.gradientEdgeColor }
            }
            startX: 0; startY: 0
            PathLine { x: root.width; y: 0 }
            PathLine { x: root.width; y: root.height }
            PathLine { x: 0; y: root.height }
            PathLine { x: 0; y: 0 }
        }
    }

    // 2. The decorative circles, reaching past the top right and the bottom left corners.
    Rectangle {
        x: root.width - width + 100
        y: -100
        width: 350
        height: 350
        radius: width / 2
        color: Qt.rgba(root.view.badgeColor.r, root.view.badgeColor.g, root.view.badgeColor.b, 0.12)
    }
    Rectangle {
        x: -150
        y: root.height - height + 150
        width: 450
        height: 450
        radius: width / 2
        color: Qt.rgba(1, 1, 1, 0.03)
    }

    // 3. The card.
    Item {
        id: card

        readonly property real maxHeight: root.height - 2 * root.metrics.outerMarginY

        anchors.centerIn: parent
        width: root.metrics.cardWidth
        height: Math.min(column.implicitHeight + 2 * root.metrics.innerMarginY, maxHeight)
        opacity: root.view.fadeIn
        scale: root.view.scale
        // While it fades and grows in, the card is drawn once into a layer that each frame only scales
        // and blends: without a GPU every frame would draw its shadow, panes and text again (most of
        // what a card costs). The layer reaches past the card for the shadow.
        layer.enabled: root.view.fadeIn < 1 || root.view.scale < 1
        layer.smooth: true
        layer.sourceRect: Qt.rect(-48, -48, width + 96, height + 96)

        SoftShadow {
            anchors.fill: parent
            radius: root.metrics.cornerRadius
            offsetY: 12
            blur: 32
            color: Qt.rgba(0, 0, 0, 0.45)
        }

        Rectangle {
            anchors.fill: parent
            radius: root.metrics.cornerRadius
            color: Qt.rgba(0, 0, 0, 0.38)
            border.width: 1.5
            border.color: Qt.rgba(1, 1, 1, 0.14)
        }

        Flickable {
            anchors.fill: parent
            anchors.leftMargin: root.metrics.innerMarginX
            anchors.rightMargin: root.metrics.innerMarginX
            anchors.topMargin: root.metrics.innerMarginY
            anchors.bottomMargin: root.metrics.innerMarginY
            contentWidth: width
            contentHeight: column.implicitHeight
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: interactive

            Column {
                id: column
                width: parent.width

                // The badge.
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: badgeRow.implicitWidth + 40
                    height: badgeRow.implicitHeight + 16
                    radius: 30
                    color: Qt.rgba(root.view.badgeColor.r, root.view.badgeColor.g, root.view.badgeColor.b, 0.22)
                    border.width: 1
                    border.color: Qt.rgba(root.view.badgeColor.r, root.view.badgeColor.g, root.view.badgeColor.b, 0.55)

                    Row {
                        id: badgeRow
                        anchors.centerIn: parent
                        spacing: 8

                        AnnouncementIconView {
                            anchors.verticalCenter: parent.verticalCenter
                            key: root.view.iconKey
                            color: root.view.textColor
                            size: root.metrics.badgeIconSize
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.view.badgeText
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            color: root.view.textColor
                            font.family: Theme.fontFamily
                            font.pixelSize: root.metrics.badgeTextSize
                            font.bold: true
                        }
                    }
                }

                Item { width: 1; height: root.metrics.spaceAfterBadge }

                // The title, with a dark shadow.
                Item {
                    width: parent.width
                    height: title.implicitHeight

                    Text {
                        y: 3
                        width: title.width
                        text: title.text
                        font: title.font
                        lineHeight: title.lineHeight
                        wrapMode: title.wrapMode
                        horizontalAlignment: title.horizontalAlignment
                        color: Qt.rgba(0, 0, 0, 0.3)
                    }
                    Text {
                        x: -1.5
                        y: 4.5
                        width: title.width
                        text: title.text
                        font: title.font
                        lineHeight: title.lineHeight
                        wrapMode: title.wrapMode
                        horizontalAlignment: title.horizontalAlignment
                        color: Qt.rgba(0, 0, 0, 0.18)
                    }
                    Text {
                        x: 1.5
                        y: 4.5
                        width: title.width
                        text: title.text
                        font: title.font
                        lineHeight: title.lineHeight
                        wrapMode: title.wrapMode
                        horizontalAlignment: title.horizontalAlignment
                        color: Qt.rgba(0, 0, 0, 0.18)
                    }
                    // The copies above are its shadow; only this one is read out.
                    Text {
                        id: title
                        width: parent.width
                        text: root.view.title
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: root.view.textColor
                        font.family: Theme.fontFamily
                        font.pixelSize: root.metrics.titleSize
                        // Cairo ships up to ExtraBold; asking for Black makes Qt embolden it with seams.
                        font.weight: Font.ExtraBold
                        lineHeight: 1.3
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                }

                Item { width: 1; height: root.metrics.spaceAfterTitle }

                // The rule.
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 120
                    height: 3
                    radius: 1.5
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 0.5; color: root.view.badgeColor }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }

                Item { width: 1; height: root.metrics.spaceAfterTitle; visible: root.view.hasBody }

                Text {
                    width: parent.width
                    visible: root.view.hasBody
                    text: root.view.body
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    color: root.view.textColor
                    opacity: 0.92
                    font.family: Theme.fontFamily
                    font.pixelSize: root.metrics.bodySize
                    font.weight: Font.DemiBold
                    lineHeight: 1.65
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }

    // 4. The progress bar along the bottom edge.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 5
        color: Qt.rgba(1, 1, 1, 0.1)

        Rectangle {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: parent.width * root.view.progress
            color: root.view.badgeColor
        }
    }
}
