#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PreferenceStore;

// How videos and images that do not match their area's proportions are fitted.
class VideoFitMode {
    Q_GADGET
    QML_VALUE_TYPE(videoFitMode)
public:
    enum Value { Contain, Fill, Cover };
    Q_ENUM(Value)

    [[nodiscard]] static QString storedText(Value mode);
    [[nodiscard]] static Value fromStoredText(const QString& text);
    [[nodiscard]] static Value next(Value mode);
    // What the operator reads about a mode (the settings panel's fit row, the player's fit banner) and
    // the name of its icon.
    [[nodiscard]] static QString description(Value mode);
    [[nodiscard]] static QString iconName(Value mode);
};

class VideoFitSetting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created at start-up")
    Q_PROPERTY(VideoFitMode::Value mode READ mode NOTIFY modeChanged)
public:
    explicit VideoFitSetting(PreferenceStore& preferences, QObject* parent = nullptr);

    [[nodiscard]] VideoFitMode::Value mode() const { return m_mode; }

    void load();
    Q_INVOKABLE void setMode(VideoFitMode::Value mode);
    Q_INVOKABLE VideoFitMode::Value cycleMode();

signals:
    void modeChanged(VideoFitMode::Value mode);

private:
    PreferenceStore& m_preferences;
    VideoFitMode::Value m_mode = VideoFitMode::Contain;
};
