#include "adapters/VideoDecoderChoice.h"

#include "foundation/Log.h"

#include <QCoreApplication>
#include <QMutex>
#include <algorithm>
#include <array>
#include <gst/gst.h>

namespace {
constexpr char kOverrideVariable[] = "VELQUOR_VIDEO_DECODER";

// The families of hardware decoders by their factory names, in the order they are preferred: the
// VA plugin of GStreamer itself before the older gstreamer-vaapi, the stateful V4L2 decoders (the
// board does the work) before the stateless ones.
struct Family {
    const char* prefix;
    const char* label;
};
constexpr std::array<Family, 5> kFamilies{{{"vaapi", "VA-API (gstreamer-vaapi)"},
                                           {"v4l2sl", "V4L2 stateless"},
                                           {"v4l2", "V4L2"},
                                           {"nv", "NVDEC"},
                                           {"va", "VA-API"}}};
// Preference, best first, as indices into kFamilies (the prefixes above are matched longest first).
constexpr std::array<int, 5> kPreference{4, 2, 1, 0, 3};

int familyOf(const QString& name)
{
    for (int i = 0; i < static_cast<int>(kFamilies.size()); ++i) {
        if (name.startsWith(QLatin1String(kFamilies.at(static_cast<size_t>(i)).prefix)))
            return i;
    }
    return -1;
}

bool isHardware(const VideoDecoderRegistry::Decoder& decoder)
{
    return decoder.klass.contains(QLatin1String("Hardware"));
}

int preferenceOf(const QString& name)
{
    const int family = familyOf(name);
    const auto at = std::find(kPreference.begin(), kPreference.end(), family);
    return at == kPreference.end() ? static_cast<int>(kPreference.size())
                                   : static_cast<int>(at - kPreference.begin());
}

void post(const QString& message)
{
    // Heard from GStreamer's threads: written on the application's.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [message] { Log::write(u"Video", message); }, Qt::QueuedConnection);
}

QMutex g_lastMutex;
QString g_lastDecoder;

gboolean onElementAdded(GSignalInvocationHint*, guint valueCount, const GValue* values, gpointer)
{
    if (valueCount < 2 || !G_VALUE_HOLDS(&values[1], GST_TYPE_ELEMENT))
        return TRUE;
    auto* element = GST_ELEMENT(g_value_get_object(&values[1]));
    GstElementFactory* factory = element ? gst_element_get_factory(element) : nullptr;
    if (!factory)
        return TRUE;
    const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (!VideoDecoderRegistry::isVideoDecoderClass(klass))
        return TRUE;
    const VideoDecoderRegistry::Decoder decoder{QString::fromUtf8(GST_OBJECT_NAME(factory)),
                                                QString::fromUtf8(klass), 0};
    {
        QMutexLocker lock(&g_lastMutex);
        if (decoder.name == g_lastDecoder)
            return TRUE;
        g_lastDecoder = decoder.name;
    }
    post(QStringLiteral("Decoder: %1 (%2)").arg(decoder.name, VideoDecoderChoice::describe(decoder)));
    return TRUE;
}
} // namespace

QString VideoDecoderChoice::describe(const VideoDecoderRegistry::Decoder& decoder)
{
    if (!isHardware(decoder))
        return QStringLiteral("software");
    const int family = familyOf(decoder.name);
    return family < 0 ? QStringLiteral("hardware")
                      : QStringLiteral("hardware, ") +
                            QLatin1String(kFamilies.at(static_cast<size_t>(family)).label);
}

VideoDecoderChoice::Decision VideoDecoderChoice::decide(const QList<VideoDecoderRegistry::Decoder>& decoders,
                                                        const QString& override)
{
    const QString wanted = override.trimmed().toLower();
    QString note;
    if (!wanted.isEmpty() && wanted != QLatin1String("auto") && wanted != QLatin1String("hardware") &&
        wanted != QLatin1String("software"))
        note = QStringLiteral(" (%1=%2 is not auto, hardware or software)")
                   .arg(QLatin1String(kOverrideVariable), override.trimmed());

    QList<VideoDecoderRegistry::Decoder> hardware;
    int highestSoftware = kPrimary;
    for (const VideoDecoderRegistry::Decoder& decoder : decoders) {
        if (isHardware(decoder))
            hardware.append(decoder);
        else
            highestSoftware = std::max(highestSoftware, decoder.rank);
    }
    std::stable_sort(hardware.begin(), hardware.end(), [](const auto& a, const auto& b) {
        return preferenceOf(a.name) < preferenceOf(b.name);
    });

    Decision decision;
    if (wanted == QLatin1String("software")) {
        for (const VideoDecoderRegistry::Decoder& decoder : hardware)
            decision.ranks.append({decoder.name, kNone});
        decision.reason = QStringLiteral("software, asked for by %1").arg(QLatin1String(kOverrideVariable));
        return decision;
    }
    if (hardware.isEmpty()) {
        decision.reason = QStringLiteral("software, no hardware decoder found") + note;
        return decision;
    }
    // Above every software decoder, the preferred family highest.
    int rank = highestSoftware + static_cast<int>(hardware.size());
    QStringList described;
    for (const VideoDecoderRegistry::Decoder& decoder : hardware) {
        decision.ranks.append({decoder.name, rank--});
        decision.hardware.append(decoder.name);
        described.append(QStringLiteral("%1 (%2)").arg(decoder.name, describe(decoder)));
    }
    decision.reason = QStringLiteral("hardware first: ") + described.join(QStringLiteral(", ")) + note;
    return decision;
}

VideoDecoderChoice::Decision VideoDecoderChoice::apply(VideoDecoderRegistry& registry)
{
    const Decision decision = decide(registry.videoDecoders(), qEnvironmentVariable(kOverrideVariable));
    for (const auto& [name, rank] : decision.ranks)
        registry.setRank(name, rank);
    Log::write(u"Video", QStringLiteral("Decoders: ") + decision.reason);
    return decision;
}

bool VideoDecoderChoice::logDecodersInUse()
{
    static const bool installed = [] {
        if (!gst_init_check(nullptr, nullptr, nullptr))
            return false;
        const guint signal = g_signal_lookup("element-added", GST_TYPE_BIN);
        return signal != 0 && g_signal_add_emission_hook(signal, 0, onElementAdded, nullptr, nullptr) != 0;
    }();
    return installed;
}
