// The decoders' thread limit: the rule for the environment's value, and the limit on decoders as
// GStreamer makes them, alone and inside a decoding bin that picks its decoder on its own thread.
#include "adapters/DecoderThreadLimit.h"

#include <QTest>
#include <gst/gst.h>

namespace {

// Starts at -1, which is neither a limit nor the 0 of "no limit", so a value that could not be
// read fails the comparison. The nullptr ends the variable argument list of g_object_get().
int maxThreadsOf(GstElement* element)
{
    int threads = -1;
    g_object_get(element, "max-threads", &threads, nullptr);
    return threads;
}

// Adds a new element of `factory` to `bin` (which takes it over); null when the factory is missing.
GstElement* addTo(GstElement* bin, const char* factory)
{
    // A new element has a floating reference, which gst_bin_add() turns into the bin's own. The
    // returned pointer is therefore borrowed: callers must not unref it, nor use it after the bin
    // is gone.
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (element)
        gst_bin_add(GST_BIN(bin), element);
    return element;
}

} // namespace

class TestDecoderThreadLimit : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other slots, and a failure here keeps them from running. The limit is 0 at
    // first; each test below that makes decoders sets the limit it needs.
    void initTestCase() { QVERIFY(DecoderThreadLimit::install(0)); }

    // An override that is not accepted falls back to the default of 2 and is not clamped: "65"
    // gives 2, not the largest allowed number. "0" is accepted and means no limit, so it must stay
    // apart from an absent value, which gives 2.
    void decide_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<int>("maxThreads");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("none") << QString() << 2 << QStringLiteral("at most 2 per video");
        QTest::newRow("four") << QStringLiteral("4") << 4
                              << QStringLiteral("asked for by VELQUOR_DECODER_THREADS");
        QTest::newRow("blanks around") << QStringLiteral(" 8 ") << 8 << QStringLiteral("at most 8");
        QTest::newRow("zero leaves it to the decoders")
            << QStringLiteral("0") << 0 << QStringLiteral("left to");
        QTest::newRow("negative is ignored")
            << QStringLiteral("-1") << 2 << QStringLiteral("-1 is not a number");
        QTest::newRow("too many is ignored") << QStringLiteral("65") << 2 << QStringLiteral("65 is not");
        QTest::newRow("words are ignored") << QStringLiteral("many") << 2 << QStringLiteral("many is not");
    }
    void decide()
    {
        QFETCH(QString, override);
        QFETCH(int, maxThreads);
        QFETCH(QString, reasonPart);
        const DecoderThreadLimit::Decision decision = DecoderThreadLimit::decide(override);
        QCOMPARE(decision.maxThreads, maxThreads);
        // The reason is matched in part only, enough to tell which rule decided.
        QVERIFY2(decision.reason.contains(reasonPart), qPrintable(decision.reason));
    }

    // The limit is changed between two decoders in the same bin. Each is read right after it was
    // added, so the value seen is the one in force at that moment: 3 first, then 0.
    void videoDecodersTakeTheLimitAsABinTakesThem()
    {
        GstElement* bin = gst_bin_new(nullptr);
        DecoderThreadLimit::install(3);
        GstElement* video = addTo(bin, "avdec_h264");
        if (!video) {
            // QSKIP returns from the function, so the bin has to be released before it.
            gst_object_unref(bin);
            QSKIP("GStreamer's libav decoders are not installed");
        }
        QCOMPARE(maxThreadsOf(video), 3);
        // No limit: the decoder's own choice.
        DecoderThreadLimit::install(0);
        QCOMPARE(maxThreadsOf(addTo(bin, "avdec_h264")), 0);
        gst_object_unref(bin);
    }

    // The way a player meets its decoder: a decoding bin chooses it for the stream and adds it itself.
    void decoderChosenByADecodingBinTakesTheLimit()
    {
        // Has to come before the pipeline starts, because decodebin makes its decoder only once it
        // has seen the stream's type.
        DecoderThreadLimit::install(2);
        GError* error = nullptr;
        GstElement* pipeline =
            gst_parse_launch("videotestsrc num-buffers=5 ! video/x-raw,width=320,height=240 ! avenc_mpeg4 ! "
                             "decodebin ! fakesink",
                             &error);
        if (!pipeline) {
            // The text is copied because g_clear_error() frees the one inside the error.
            const QByteArray message = error ? error->message : "no pipeline";
            g_clear_error(&error);
            QSKIP(message.constData());
        }
        // gst_parse_launch() can return a pipeline and still set an error, so it is cleared on
        // this path too.
        g_clear_error(&error);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        // Waits on the bus directly and needs no main loop. The result is null after 20 seconds
        // without either message, which counts as not having reached the end.
        GstMessage* end = gst_bus_timed_pop_filtered(
            bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        const bool reachedTheEnd = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
        int decoderThreads = -1;
        // The decoder sits inside decodebin, so the search has to go down into nested bins.
        GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
        GValue item = G_VALUE_INIT;
        while (gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
            auto* element = GST_ELEMENT(g_value_get_object(&item));
            GstElementFactory* factory = gst_element_get_factory(element);
            // An element need not come from a factory, so the pointer is tested before its name is
            // read. If no avdec_mpeg4 is met, decoderThreads stays -1 and the last comparison
            // fails.
            if (factory &&
                g_str_equal(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "avdec_mpeg4"))
                decoderThreads = maxThreadsOf(element);
            // Drops the reference the iterator put into the value, ready for the next element.
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(elements);
        if (end)
            gst_message_unref(end);
        gst_object_unref(bus);
        // A pipeline must be back in the NULL state before its last reference goes, or its
        // elements are destroyed while still running.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        DecoderThreadLimit::install(0);
        // The checks wait until everything is released and the limit is reset, because a failing
        // QVERIFY returns at once and would leave the pipeline and the limit of 2 behind.
        QVERIFY(reachedTheEnd);
        QCOMPARE(decoderThreads, 2);
    }
};

QTEST_GUILESS_MAIN(TestDecoderThreadLimit)
#include "tst_decoder_thread_limit.moc"
