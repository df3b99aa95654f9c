#pragma once

#include "playback/ImageServices.h"
#include "playback/ItemView.h"
#include "state/VideoFitSetting.h"

// A picture item of the playlist, full screen with the current fit, through SignageNetworkImage (cache
// first, network meanwhile). It stands in for the single media view until that view, which also plays
// videos, takes over picture items.
class ImageItem : public ItemView {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the item view factory")
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    Q_PROPERTY(VideoFitMode::Value fit READ fit NOTIFY fitChanged)
    Q_PROPERTY(ImageServices* images READ images CONSTANT)
public:
    ImageItem(QString identity, QString url, VideoFitSetting& fit, ImageServices* images,
              QObject* parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("playback/ImageItemView.qml"));
    }
    void update(const ItemViewRequest& request) override;

    [[nodiscard]] const QString& url() const { return m_url; }
    [[nodiscard]] VideoFitMode::Value fit() const { return m_fit.mode(); }
    [[nodiscard]] ImageServices* images() const { return m_images; }

signals:
    void urlChanged();
    void fitChanged();

private:
    QString m_url;
    VideoFitSetting& m_fit;
    ImageServices* m_images;
};
