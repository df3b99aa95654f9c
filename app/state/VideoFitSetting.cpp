#include "state/VideoFitSetting.h"

#include "platform/PreferenceStore.h"
#include "state/PreferenceKeys.h"

QString VideoFitMode::storedText(Value mode)
{
    switch (mode) {
    case Fill:
        return QStringLiteral("fill");
    case Cover:
        return QStringLiteral("cover");
    case Contain:
        break;
    }
    return QStringLiteral("contain");
}

VideoFitMode::Value VideoFitMode::fromStoredText(const QString& text)
{
    if (text == u"fill")
        return Fill;
    if (text == u"cover")
        return Cover;
    return Contain;
}

QString VideoFitMode::description(Value mode)
{
    switch (mode) {
    case Fill:
        return QStringLiteral("توسيع ملء الشاشة بالكامل (تمديد 100%)");
    case Cover:
        return QStringLiteral("تغطية كاملة للشاشة (توسيع مع اقتصاص الزوائد)");
    case Contain:
        break;
    }
    return QStringLiteral("عرض كامل الفيديو (احتواء / بدون قص)");
}

QString VideoFitMode::iconName(Value mode)
{
    switch (mode) {
    case Fill:
        return QStringLiteral("aspectRatio");
    case Cover:
        return QStringLiteral("fullScreen");
    case Contain:
        break;
    }
    return QStringLiteral("fitScreen");
}

VideoFitMode::Value VideoFitMode::next(Value mode)
{
    switch (mode) {
    case Contain:
        return Fill;
    case Fill:
        return Cover;
    case Cover:
        break;
    }
    return Contain;
}

VideoFitSetting::VideoFitSetting(PreferenceStore& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

void VideoFitSetting::load()
{
    const auto stored = m_preferences.value(PreferenceKeys::videoFitMode);
    if (!stored)
        return;
    const VideoFitMode::Value mode = VideoFitMode::fromStoredText(stored->toString());
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged(m_mode);
    }
}

void VideoFitSetting::setMode(VideoFitMode::Value mode)
{
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged(m_mode);
    }
    m_preferences.setValue(PreferenceKeys::videoFitMode, VideoFitMode::storedText(mode));
}

VideoFitMode::Value VideoFitSetting::cycleMode()
{
    const VideoFitMode::Value next = VideoFitMode::next(m_mode);
    setMode(next);
    return next;
}
