// GStreamer's own pipelines, run side by side in one process for a while, each started again at its end
// (a seek back to the start, as a looping player does): what decoding, converting and showing a clip
// costs without the player, measured from outside like the player. The pipelines are gst-launch
// descriptions; the process ends after the given seconds or on the first error (printed).
//
//   bench_gst_pipeline SECONDS 'filesrc location=clip.mp4 ! qtdemux ! h264parse ! avdec_h264 ! fakesink
//   sync=true' ...
#include <cstdio>
#include <cstdlib>
#include <gst/gst.h>
#include <vector>

namespace {
gboolean onMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* pipeline = static_cast<GstElement*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        std::fprintf(stderr, "[floor] %s: %s\n", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)), error->message);
        g_clear_error(&error);
        g_free(debug);
        std::exit(1);
    }
    default:
        break;
    }
    return TRUE;
}
} // namespace

int main(int argc, char* argv[])
{
    gst_init(&argc, &argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS PIPELINE...\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::vector<GstElement*> pipelines;
    for (int i = 2; i < argc; ++i) {
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(argv[i], &error);
        if (!pipeline || error) {
            std::fprintf(stderr, "[floor] %s\n", error ? error->message : "no pipeline");
            return 2;
        }
        GstBus* bus = gst_element_get_bus(pipeline);
        gst_bus_add_watch(bus, onMessage, pipeline);
        gst_object_unref(bus);
        pipelines.push_back(pipeline);
    }
    for (GstElement* pipeline : pipelines)
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    g_timeout_add(
        static_cast<guint>(seconds * 1000),
        [](gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return FALSE;
        },
        loop);
    g_main_loop_run(loop);
    for (GstElement* pipeline : pipelines) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    g_main_loop_unref(loop);
    return 0;
}
