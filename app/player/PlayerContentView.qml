import QtQuick
import Velquor

// The content view of the player: a stack of full-screen layers, bottom first. Laid out left to right;
// the Arabic texts run right to left.
Item {
    id: content

    required property PlayerScreen screen

    objectName: "playerContent"
    focus: visible
    onVisibleChanged: {
        if (visible)
            forceActiveFocus();
    }
    Keys.onPressed: (event) => { event.accepted = content.screen.settings.handleKeyPress(event.key, event.isAutoRepeat); }

    Rectangle {
        anchors.fill: parent
        color: "#020617"
    }

    // 1. Background colour, and the picture over it; a picture that cannot be shown leaves the colour.
    Rectangle {
        anchors.fill: parent
        color: content.screen.overlays.backgroundColor
    }
    SignageNetworkImage {
        objectName: "backgroundPicture"
        anchors.fill: parent
        visible: content.screen.overlays.backgroundImageUrl !== ""
        services: content.screen.overlays.images
        url: content.screen.overlays.backgroundImageUrl
        fit: content.screen.overlays.backgroundFit
        errorView: Component {
            Item {}
        }
    }

    // 2. The current playlist item, the live stream or the empty-playlist notice.
    ContentLayerView {
        anchors.fill: parent
        contentLayer: content.screen.content
    }

    // 3. and 4. Clock and live badge, each in the corner the configuration names.
    ClockOverlayView {
        readonly property cornerPlacement placement: clock.placement

        clock: content.screen.overlays.clock
        visible: content.screen.overlays.clockShown
        x: placement.atRight ? content.width - width - placement.sideDistance : placement.sideDistance
        y: placement.atBottom ? content.height - height - placement.edgeDistance : placement.edgeDistance
    }
    LiveBadge {
        readonly property cornerPlacement placement: content.screen.overlays.badgePlacement

        title: content.screen.overlays.badgeTitle
        visible: content.screen.overlays.liveBadgeShown
        x: placement.atRight ? content.width - width - placement.sideDistance : placement.sideDistance
        y: placement.atBottom ? content.height - height - placement.edgeDistance : placement.edgeDistance
    }

    // 5. The settings button: slid in for 8 seconds after the start and after each tap.
    RoundSettingsButton {
        objectName: "settingsButton"
        y: 16
        x: content.screen.settings.buttonVisible ? content.width - width - 16 : content.width + 60 - width
        onClicked: content.screen.settings.openSettings()
        Behavior on x { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
    }

    // 6. The brand watermark.
    BrandWatermarkView {
        mark: content.screen.watermark
        visible: !content.screen.overlays.emergencyShown
    }
    Binding {
        target: content.screen.watermark
        property: "availableSize"
        value: Qt.size(content.width, content.height)
    }

    // 7. and 8. Ticker and emergency.
    TickerBarView {
        ticker: content.screen.overlays.ticker
        visible: content.screen.overlays.tickerShown && ticker.hasText
        width: content.width
        y: content.screen.overlays.tickerAtBottom ? content.height - height : 0
    }
    EmergencyOverlayView {
        anchors.fill: parent
        alert: content.screen.overlays.emergency
        visible: alert.active
    }

    // 9. The fit banner after a double tap.
    FitBanner {
        objectName: "fitBanner"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
        visible: content.screen.settings.bannerShown
        text: content.screen.settings.bannerText
        iconName: content.screen.settings.bannerIcon
    }

    // Taps anywhere, without taking them from the layers below.
    TapHandler {
        id: taps
        gesturePolicy: TapHandler.DragThreshold
        onTapped: {
            if (taps.tapCount === 2)
                content.screen.settings.cycleVideoFit();
            else
                content.screen.settings.revealButton();
        }
    }
}
