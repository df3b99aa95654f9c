import QtQuick
import Velquor

// An image zone: the zone's picture with the current fit, on black, and the zone's error view in its
// place when the picture cannot be shown.
Item {
    id: zone

    required property ZoneMediaSlot slot

    SignageNetworkImage {
        id: picture

        anchors.fill: parent
        services: zone.slot.images
        url: zone.slot.url
        fit: zone.slot.fit
        // The zone draws its own error view over the picture, with the zone's address.
        errorView: Component {
            Item {}
        }
    }

    ZoneErrorView {
        anchors.fill: parent
        visible: picture.status === SignageNetworkImage.Error
        message: zone.slot.imageErrorMessage
        url: zone.slot.url
    }
}
