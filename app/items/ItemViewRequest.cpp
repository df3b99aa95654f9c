#include "items/ItemViewRequest.h"

#include "model/ContentKind.h"
#include "model/MediaUrl.h"
#include "model/ViewIdentity.h"

ItemViewRequest itemViewRequestFor(const PlaylistItem& item, const QString& serverBaseUrl,
                                   std::function<void()> onEnded)
{
    ItemViewRequest request;
    request.item = item;
    request.identity = itemViewKey(item);
    request.serverBaseUrl = serverBaseUrl;
    switch (item.contentKind()) {
    case ContentKind::Text:
        request.kind = ItemViewKind::Announcement;
        request.sourceMap = itemSourceMap(item);
        request.onEnded = std::move(onEnded);
        break;
    case ContentKind::Split:
        request.kind = ItemViewKind::Split;
        request.sourceMap = itemSourceMap(item);
        break;
    case ContentKind::Web:
        request.kind = ItemViewKind::Web;
        request.web = webContentOf(item);
        request.url = request.web->address();
        break;
    case ContentKind::Image:
    case ContentKind::Video:
        request.isVideo = item.contentKind() == ContentKind::Video;
        request.kind = request.isVideo ? ItemViewKind::Video : ItemViewKind::Image;
        request.url = resolveMediaUrl(item.url().value_or(QString()), serverBaseUrl);
        request.onEnded = std::move(onEnded);
        break;
    }
    return request;
}

ItemViewRequest liveViewRequestFor(const LiveIndicator& live)
{
    ItemViewRequest request;
    request.url = live.streamUrl().value_or(QString());
    if (isLiveStreamWeb(live)) {
        request.kind = ItemViewKind::LiveWeb;
        request.identity = liveWebKey(request.url);
        request.web = WebContent(request.url, std::nullopt, 0);
    } else {
        request.kind = ItemViewKind::LiveVideo;
        request.identity = liveVideoKey(request.url);
        request.isVideo = true;
    }
    return request;
}
