import QtQuick
import QtQuick.Shapes
import Velquor

// The brand splash. Every measure and animated value comes from the screen's layout and animation.
Item {
    id: view

    required property SplashScreen screen
    readonly property SplashLayout measures: screen.layout
    readonly property SplashAnimation motion: screen.animation

    // The loader may size the view before it hands over the screen.
    function reportSize() {
        if (screen)
            screen.layout.setAvailableSize(width, height);
    }
    onWidthChanged: reportSize()
    onHeightChanged: reportSize()
    Component.onCompleted: reportSize()

    // 1. Background.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(7 / 255, 11 / 255, 24 / 255, 1)
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: view.width / 2
                centerY: view.height / 2 - view.measures.backgroundRise
                centerRadius: view.measures.backgroundRadius
                focalX: centerX
                focalY: centerY
                GradientStop { position: 0; color: Qt.rgba(15 / 255, 27 / 255, 56 / 255, 1) }
                GradientStop { position: 0.55; color: Qt.rgba(10 / 255, 15 / 255, 36 / 255, 1) }
                GradientStop { position: 1; color: Qt.rgba(5 / 255, 7 / 255, 17 / 255, 1) }
            }
            startX: 0; startY: 0
            PathLine { x: view.width; y: 0 }
            PathLine { x: view.width; y: view.height }
            PathLine { x: 0; y: view.height }
            PathLine { x: 0; y: 0 }
        }
    }

    // 2. Glow behind the logo.
    Shape {
        id: glow
        readonly property real diameter: view.measures.glowBaseDiameter + view.motion.glowGrowth
        readonly property real strength: view.motion.glowOpacity
        x: (view.width - diameter) / 2
        y: (view.height - diameter) / 2 - view.measures.glowRise
        width: diameter
        height: diameter
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: glow.diameter / 2
                centerY: glow.diameter / 2
                centerRadius: glow.diameter / 2
                focalX: centerX
                focalY: centerY
                GradientStop { position: 0; color: Qt.rgba(0, 229 / 255, 1, glow.strength) }
                GradientStop { position: 0.45; color: Qt.rgba(124 / 255, 58 / 255, 237 / 255, glow.strength / 2) }
                GradientStop { position: 1; color: "transparent" }
            }
            startX: 0; startY: 0
            PathLine { x: glow.diameter; y: 0 }
            PathLine { x: glow.diameter; y: glow.diameter }
            PathLine { x: 0; y: glow.diameter }
            PathLine { x: 0; y: 0 }
        }
    }

    // 3. Content.
    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        contentWidth: width
        contentHeight: Math.max(height, column.height + 40)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true

        Column {
            id: column
            width: scroller.width
            y: Math.max(20, (scroller.height - height) / 2)

            Item {
                id: logo
                anchors.horizontalCenter: parent.horizontalCenter
                width: view.measures.logoDiameter
                height: view.measures.logoDiameter
                opacity: view.motion.logoOpacity
                scale: view.motion.logoScale

                SoftHalo {
                    anchors.centerIn: parent
                    color: Qt.rgba(139 / 255, 92 / 255, 246 / 255, 0.25)
                    radius: view.measures.violetHaloRadius
                    solidStop: view.measures.violetHaloSolidStop
                    halfStop: view.measures.violetHaloHalfStop
                }
                SoftHalo {
                    anchors.centerIn: parent
                    color: Qt.rgba(0, 229 / 255, 1, 0.30)
                    radius: view.measures.cyanHaloRadius
                    solidStop: view.measures.cyanHaloSolidStop
                    halfStop: view.measures.cyanHaloHalfStop
                }
                Image {
                    anchors.fill: parent
                    source: "qrc:/velquor/images/quvex_logo.png"
                    sourceSize.width: 640
                    sourceSize.height: 640
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                }
            }

            Item {
                width: 1
                height: view.measures.spaceAfterLogo
            }

            Item {
                id: brand
                width: parent.width
                height: brandWord.implicitHeight
                opacity: view.motion.brandOpacity
                transform: Translate { y: view.motion.brandOffset }

                // The cyan glow: a soft light behind the word and a faint cyan edge on it.
                SoftHalo {
                    id: brandGlow
                    anchors.centerIn: brandWord
                    radius: brandWord.contentWidth / 2 + view.measures.brandSize * 0.6
                    color: Qt.rgba(0, 229 / 255, 1, 0.16)
                    solidStop: 0.15
                    halfStop: 0.45
                    transform: Scale {
                        origin.x: brandGlow.radius
                        origin.y: brandGlow.radius
                        yScale: 0.45
                    }
                }
                Text {
                    id: brandWord
                    width: parent.width
                    text: view.screen.brandName
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: "white"
                    font.family: Theme.fontFamily
                    font.weight: Font.Black
                    font.pixelSize: view.measures.brandSize
                    font.letterSpacing: 1.5
                    style: Text.Outline
                    styleColor: Qt.rgba(0, 229 / 255, 1, 0.35)
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 1.2 * view.measures.brandSize
                }
            }

            Item {
                width: 1
                height: view.measures.spaceAfterBrand
            }

            Text {
                width: parent.width
                text: "منظومة ادارة الشاشات وبث الطوارئ"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Qt.rgba(226 / 255, 232 / 255, 240 / 255, 1)
                font.family: Theme.fontFamily
                font.weight: Font.Bold
                font.pixelSize: view.measures.subtitleSize
                font.letterSpacing: 0.8
                lineHeightMode: Text.FixedHeight
                lineHeight: 1.35 * view.measures.subtitleSize
                opacity: view.motion.subtitleOpacity
                transform: Translate { y: view.motion.subtitleOffset }
            }

            Item {
                width: 1
                height: view.measures.spaceAroundSeparator
            }

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: view.measures.separatorWidth
                height: 2
                opacity: view.motion.subtitleOpacity
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.35; color: Qt.rgba(0, 229 / 255, 1, 1) }
                    GradientStop { position: 0.65; color: Qt.rgba(129 / 255, 140 / 255, 248 / 255, 1) }
                    GradientStop { position: 1; color: "transparent" }
                }
            }

            Item {
                width: 1
                height: view.measures.spaceAroundSeparator
            }

            Rectangle {
                id: footer
                anchors.horizontalCenter: parent.horizontalCenter
                width: footerRow.implicitWidth + 2 * view.measures.footerPaddingX
                height: footerRow.implicitHeight + 2 * view.measures.footerPaddingY
                radius: 40
                color: Qt.rgba(10 / 255, 19 / 255, 41 / 255, 0.75)
                border.width: 1.4
                border.color: Qt.rgba(0, 229 / 255, 1, 0.5)
                opacity: view.motion.footerOpacity
                transform: Translate { y: view.motion.footerOffset }

                Row {
                    id: footerRow
                    anchors.centerIn: parent
                    spacing: 8
                    layoutDirection: Qt.LeftToRight

                    OperatorIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "globe"
                        color: Qt.rgba(0, 229 / 255, 1, 1)
                        size: view.measures.globeSize
                        lineWidth: 1.8
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.screen.makerWebAddress
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: Qt.rgba(241 / 255, 245 / 255, 249 / 255, 1)
                        font.family: Theme.fontFamily
                        font.weight: Font.Bold
                        font.pixelSize: view.measures.footerTextSize
                        font.letterSpacing: 1.2
                    }
                }
            }
        }
    }

    // 4. Progress bar along the bottom edge.
    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 3.5

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(1, 1, 1, 0.05)
        }
        // The fill's cyan glow rises a little above the bar.
        Rectangle {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            width: parent.width * view.motion.progress
            height: 12
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 229 / 255, 1, 0.35) }
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: parent.width * view.motion.progress
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(124 / 255, 58 / 255, 237 / 255, 1) }
                GradientStop { position: 0.5; color: Qt.rgba(0, 229 / 255, 1, 1) }
                GradientStop { position: 1; color: Qt.rgba(56 / 255, 189 / 255, 248 / 255, 1) }
            }
        }
    }
}
