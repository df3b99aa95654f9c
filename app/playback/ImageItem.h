#pragma once

#include "playback/ItemView.h"
#include "state/VideoFitSetting.h"

// A picture item of the playlist, drawn full screen with the current fit. It stands in for the single
// media view until that view, which also plays videos, takes over picture items.
class ImageItem : public ItemView {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the item view factory")
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    Q_PROPERTY(VideoFitMode::Value fit READ fit NOTIFY fitChanged)
    Q_PROPERTY(int fillMode READ fillMode NOTIFY fitChanged)
public:
    ImageItem(QString identity, QString url, VideoFitSetting& fit, QObject* parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("playback/ImageItemView.qml"));
    }
    void update(const ItemViewRequest& request) override;

    [[nodiscard]] const QString& url() const { return m_url; }
    [[nodiscard]] VideoFitMode::Value fit() const { return m_fit.mode(); }
    // The fit as the value of Qt Quick's Image.fillMode: Stretch (fill), PreserveAspectFit (contain),
    // PreserveAspectCrop (cover).
    [[nodiscard]] int fillMode() const;

signals:
    void urlChanged();
    void fitChanged();

private:
    QString m_url;
    VideoFitSetting& m_fit;
};
