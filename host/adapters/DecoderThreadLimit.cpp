/*
 * Caps decoder threads by listening to GStreamer's own signal instead of building pipelines.
 * apply() turns the environment value into a number and a reason through decide(), then passes the
 * number to install(), which stores it in an atomic and registers one process-wide hook. The hook
 * reads that atomic for each element added to a bin and sets the property on video decoders.
 */
#include "adapters/DecoderThreadLimit.h"

#include "adapters/VideoDecoderRegistry.h"
#include "foundation/Log.h"

#include <atomic>
#include <gst/gst.h>

namespace {
constexpr char kOverrideVariable[] = "VELQUOR_DECODER_THREADS";
constexpr int kMostThreads = 64;

// Written by install() and read by the hook on whichever thread adds an element, hence atomic. At
// zero the hook does nothing.
std::atomic<int> g_maxThreads{0};

bool isVideoDecoder(GstElement* element)
{
    // An element that no factory made has none here and counts as no decoder.
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory)
        return false;
    return VideoDecoderRegistry::isVideoDecoderClass(
        gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS));
}

// Runs for every element any bin takes in, on the thread that adds it (a decoding bin adds its decoder
// on its streaming thread once it knows the stream), before the element starts.
gboolean onElementAdded(GSignalInvocationHint*, guint valueCount, const GValue* values, gpointer)
{
    const int maxThreads = g_maxThreads.load();
    if (maxThreads <= 0 || valueCount < 2 || !G_VALUE_HOLDS(&values[1], GST_TYPE_ELEMENT))
        return TRUE;
    auto* element = GST_ELEMENT(g_value_get_object(&values[1]));
    if (!element || !isVideoDecoder(element))
        return TRUE;
    // g_object_set reads its argument by the property's type, so an int may be passed only to an
    // int property. A decoder without a writable one keeps its own setting.
    GParamSpec* setting = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads");
    if (setting && G_PARAM_SPEC_VALUE_TYPE(setting) == G_TYPE_INT && (setting->flags & G_PARAM_WRITABLE))
        g_object_set(element, "max-threads", maxThreads, nullptr);
    // Stay installed.
    return TRUE;
}
} // namespace

DecoderThreadLimit::Decision DecoderThreadLimit::decide(const QString& override)
{
    const QString wanted = override.trimmed();
    if (wanted.isEmpty())
        return {kDefaultMaxThreads, QStringLiteral("at most %1 per video").arg(kDefaultMaxThreads)};
    bool ok = false;
    const int threads = wanted.toInt(&ok);
    // " 4 " gives 4 and "0" is accepted too; "65" and "two" fall through to the default of 2, with
    // the refused text in the reason.
    if (ok && threads >= 0 && threads <= kMostThreads) {
        return {threads, threads == 0 ? QStringLiteral("left to the decoders, asked for by %1")
                                            .arg(QLatin1String(kOverrideVariable))
                                      : QStringLiteral("at most %1 per video, asked for by %2")
                                            .arg(threads)
                                            .arg(QLatin1String(kOverrideVariable))};
    }
    return {kDefaultMaxThreads, QStringLiteral("at most %1 per video (%2=%3 is not a number from 0 to %4)")
                                    .arg(kDefaultMaxThreads)
                                    .arg(QLatin1String(kOverrideVariable), wanted)
                                    .arg(kMostThreads)};
}

bool DecoderThreadLimit::install(int maxThreads)
{
    // Stored before the hook exists, so the first element it sees meets the right limit. A later
    // call changes just this number, for elements added afterwards.
    g_maxThreads.store(maxThreads);
    // Runs once per process, so repeated calls add no second hook; a failure is remembered as
    // well.
    static const bool installed = [] {
        // Safe to call before Qt's media backend does: it sets GStreamer up once per process.
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            g_clear_error(&error);
            return false;
        }
        const guint signal = g_signal_lookup("element-added", GST_TYPE_BIN);
        return signal != 0 && g_signal_add_emission_hook(signal, 0, onElementAdded, nullptr, nullptr) != 0;
    }();
    return installed;
}

DecoderThreadLimit::Decision DecoderThreadLimit::apply()
{
    Decision decision = decide(qEnvironmentVariable(kOverrideVariable));
    if (!install(decision.maxThreads))
        decision.reason = QStringLiteral("not set, GStreamer could not be set up");
    Log::write(u"Video", QStringLiteral("Decoder threads: %1").arg(decision.reason));
    return decision;
}
