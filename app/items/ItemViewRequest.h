#pragma once

#include "items/ItemViewKind.h"
#include "model/LiveIndicator.h"
#include "model/PlaylistItem.h"
#include "model/WebContent.h"

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

// Everything a content view is built from: its kind and identity key, and the input of that kind.
// Built by the content layer on every redraw; a view whose identity is unchanged only receives the
// new request through ItemView::update.
struct ItemViewRequest {
    ItemViewKind::Value kind = ItemViewKind::Image;
    QString identity;
    // The playlist item shown; nothing for the live stream.
    std::optional<PlaylistItem> item;
    // Image or video: the resolved media URL ("" when the item has none). Live: the stream URL.
    QString url;
    bool isVideo = false;
    // Web items: address, inline HTML, refresh interval. The live stream as web has only an address.
    std::optional<WebContent> web;
    // Announcements and split screens: the map with "id", "title", "duration" and "custom_content".
    nlohmann::ordered_json sourceMap;
    // Split screens resolve their zones' URLs against it.
    QString serverBaseUrl;
    // What the view calls when it has finished (the next item); empty for views without an end.
    std::function<void()> onEnded;
    // In a synchronised group: how long the item's turn has run on the group's clock (negative before
    // it begins), so that a video plays where the other screens' do. Empty otherwise.
    std::function<qint64()> turnElapsedMs;
    // Made ahead of its turn, held until it comes (ItemView::isHeld).
    bool held = false;
};

// The request for a playlist item: kinds decided in the order text, split, web, then image or video.
// `onEnded` is kept for announcements, images and videos, which end their item themselves.
[[nodiscard]] ItemViewRequest itemViewRequestFor(const PlaylistItem& item, const QString& serverBaseUrl,
                                                 std::function<void()> onEnded);

// The request for the live stream: a web view for web, YouTube and embedded streams, else a video
// that loops without an end action.
[[nodiscard]] ItemViewRequest liveViewRequestFor(const LiveIndicator& live);
