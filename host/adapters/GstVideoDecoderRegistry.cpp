/*
 * Lists and re-ranks decoders straight in GStreamer's process-wide registry. Both methods pass
 * ready() first: without GStreamer the list is empty and a rank change does nothing.
 */
#include "adapters/GstVideoDecoderRegistry.h"

#include <gst/gst.h>

namespace {
bool ready()
{
    // Tried once per process; a failed start is remembered, not retried.
    static const bool initialized = gst_init_check(nullptr, nullptr, nullptr);
    return initialized;
}
} // namespace

QList<VideoDecoderRegistry::Decoder> GstVideoDecoderRegistry::videoDecoders() const
{
    QList<Decoder> decoders;
    if (!ready())
        return decoders;
    // The list holds a reference to each factory, so the names are copied into QStrings before it
    // is freed below.
    GList* features = gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_ELEMENT_FACTORY);
    for (GList* item = features; item; item = item->next) {
        auto* factory = GST_ELEMENT_FACTORY(item->data);
        const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
        if (!isVideoDecoderClass(klass))
            continue;
        decoders.append({QString::fromUtf8(GST_OBJECT_NAME(factory)), QString::fromUtf8(klass),
                         static_cast<int>(gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)))});
    }
    gst_plugin_feature_list_free(features);
    return decoders;
}

void GstVideoDecoderRegistry::setRank(const QString& name, int rank)
{
    if (!ready())
        return;
    // The lookup returns a reference of its own, released below; an unknown name gives null and
    // changes nothing.
    if (GstPluginFeature* feature =
            gst_registry_lookup_feature(gst_registry_get(), name.toUtf8().constData())) {
        gst_plugin_feature_set_rank(feature, static_cast<guint>(rank));
        gst_object_unref(feature);
    }
}
