// Which decoder plays the videos: the rule over registries of decoders as machines have them (none in
// hardware, VA-API on Intel or AMD graphics, both VA plugins, V4L2 on a board, NVDEC), the override,
// the ranks it sets in a registry; and on this machine's own GStreamer, what a decoding bin then
// chooses for a clip and the line that says so.
#include "LogCapture.h"
#include "adapters/GstVideoDecoderRegistry.h"
#include "adapters/VideoDecoderChoice.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>
#include <gst/gst.h>

using namespace Qt::StringLiterals;
using Decoder = VideoDecoderRegistry::Decoder;
using Ranks = QMap<QString, int>;
Q_DECLARE_METATYPE(QList<VideoDecoderRegistry::Decoder>)

namespace {
const QString kSoftwareClass = QStringLiteral("Codec/Decoder/Video");
const QString kHardwareClass = QStringLiteral("Codec/Decoder/Video/Hardware");

Decoder software(const char* name, int rank = VideoDecoderChoice::kPrimary)
{
    return {QString::fromLatin1(name), kSoftwareClass, rank};
}
Decoder hardware(const char* name, int rank = VideoDecoderChoice::kNone)
{
    return {QString::fromLatin1(name), kHardwareClass, rank};
}

// What a machine's GStreamer holds, with the ranks set on it.
class FakeRegistry : public VideoDecoderRegistry {
public:
    explicit FakeRegistry(QList<Decoder> decoders)
        : m_decoders(std::move(decoders))
    {
    }
    [[nodiscard]] QList<Decoder> videoDecoders() const override { return m_decoders; }
    void setRank(const QString& name, int rank) override
    {
        for (Decoder& decoder : m_decoders) {
            if (decoder.name == name)
                decoder.rank = rank;
        }
    }
    // The decoder a decoding bin would take among `names` (one codec's decoders): the highest rank
    // above none.
    [[nodiscard]] QString chosenAmong(const QStringList& names) const
    {
        QString best;
        int bestRank = 0;
        for (const Decoder& decoder : m_decoders) {
            if (names.contains(decoder.name) && decoder.rank > bestRank) {
                best = decoder.name;
                bestRank = decoder.rank;
            }
        }
        return best;
    }

private:
    QList<Decoder> m_decoders;
};

QString clip(const QString& name)
{
    return QDir(qEnvironmentVariable("VELQUOR_TEST_VIDEOS")).filePath(name);
}
} // namespace

class TestVideoDecoderChoice : public QObject {
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<QList<Decoder>>("decoders");
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("h264");
        QTest::addColumn<QString>("h265");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("no hardware decoder: software as now")
            << QList<Decoder>{software("avdec_h264"), software("avdec_h265"), software("avdec_vp9")}
            << QString() << u"avdec_h264"_s << u"avdec_h265"_s << QStringList{}
            << u"software, no hardware decoder found"_s;
        QTest::newRow("VA-API on Intel or AMD graphics")
            << QList<Decoder>{software("avdec_h264"), software("avdec_h265"), hardware("vah264dec"),
                              hardware("vah265dec")}
            << QString() << u"vah264dec"_s << u"vah265dec"_s << QStringList{u"vah264dec"_s, u"vah265dec"_s}
            << u"vah264dec (hardware, VA-API)"_s;
        QTest::newRow("both VA plugins: GStreamer's own first")
            << QList<Decoder>{software("avdec_h264"), hardware("vaapih264dec", VideoDecoderChoice::kPrimary),
                              hardware("vah264dec")}
            << QString() << u"vah264dec"_s << QString() << QStringList{u"vah264dec"_s, u"vaapih264dec"_s}
            << u"vaapih264dec (hardware, VA-API (gstreamer-vaapi))"_s;
        QTest::newRow("a board's V4L2 decoders, stateful before stateless")
            << QList<Decoder>{software("avdec_h264"), hardware("v4l2slh264dec"), hardware("v4l2h264dec", 257)}
            << QString() << u"v4l2h264dec"_s << QString() << QStringList{u"v4l2h264dec"_s, u"v4l2slh264dec"_s}
            << u"(hardware, V4L2 stateless)"_s;
        QTest::newRow("NVDEC") << QList<Decoder>{software("avdec_h264"), hardware("nvh264dec")} << QString()
                               << u"nvh264dec"_s << QString() << QStringList{u"nvh264dec"_s}
                               << u"hardware, NVDEC"_s;
        QTest::newRow("software asked for: hardware kept out, even one ranked first by its plugin")
            << QList<Decoder>{software("avdec_h264"), hardware("v4l2h264dec", 257), hardware("vah264dec")}
            << u" Software "_s << u"avdec_h264"_s << QString() << QStringList{}
            << u"asked for by VELQUOR_VIDEO_DECODER"_s;
        QTest::newRow("hardware asked for: as by default")
            << QList<Decoder>{software("avdec_h264"), hardware("vah264dec")} << u"hardware"_s
            << u"vah264dec"_s << QString() << QStringList{u"vah264dec"_s} << u"hardware first"_s;
        QTest::newRow("an unknown value is ignored and said so")
            << QList<Decoder>{software("avdec_h264"), hardware("vah264dec")} << u"gpu"_s << u"vah264dec"_s
            << QString() << QStringList{u"vah264dec"_s} << u"VELQUOR_VIDEO_DECODER=gpu is not"_s;
        QTest::newRow("above a software decoder ranked higher than usual")
            << QList<Decoder>{software("avdec_h264", 300), hardware("vah264dec")} << QString()
            << u"vah264dec"_s << QString() << QStringList{u"vah264dec"_s} << u"hardware first"_s;
    }
    void choice()
    {
        QFETCH(QList<Decoder>, decoders);
        QFETCH(QString, override);
        QFETCH(QString, h264);
        QFETCH(QString, h265);
        QFETCH(QStringList, first);
        QFETCH(QString, reasonPart);
        FakeRegistry registry(decoders);
        const VideoDecoderChoice::Decision decision =
            VideoDecoderChoice::decide(registry.videoDecoders(), override);
        for (const auto& [name, rank] : decision.ranks)
            registry.setRank(name, rank);
        QCOMPARE(decision.hardware, first);
        QVERIFY2(decision.reason.contains(reasonPart), qPrintable(decision.reason));
        const QStringList forH264{u"avdec_h264"_s,  u"vah264dec"_s,     u"vaapih264dec"_s,
                                  u"v4l2h264dec"_s, u"v4l2slh264dec"_s, u"nvh264dec"_s};
        QCOMPARE(registry.chosenAmong(forH264), h264);
        if (!h265.isEmpty())
            QCOMPARE(registry.chosenAmong({u"avdec_h265"_s, u"vah265dec"_s}), h265);
    }

    void describe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("klass");
        QTest::addColumn<QString>("description");
        QTest::newRow("libav") << u"avdec_h264"_s << kSoftwareClass << u"software"_s;
        QTest::newRow("VA") << u"vah265dec"_s << kHardwareClass << u"hardware, VA-API"_s;
        QTest::newRow("vaapi") << u"vaapih264dec"_s << kHardwareClass
                               << u"hardware, VA-API (gstreamer-vaapi)"_s;
        QTest::newRow("V4L2") << u"v4l2vp9dec"_s << kHardwareClass << u"hardware, V4L2"_s;
        QTest::newRow("V4L2 stateless")
            << u"v4l2slav1dec"_s << kHardwareClass << u"hardware, V4L2 stateless"_s;
        QTest::newRow("another") << u"msdkh264dec"_s << kHardwareClass << u"hardware"_s;
    }
    void describe()
    {
        QFETCH(QString, name);
        QFETCH(QString, klass);
        QFETCH(QString, description);
        QCOMPARE(VideoDecoderChoice::describe({name, klass, 0}), description);
    }

    void applyingSetsTheRanksAndSaysSo()
    {
        qunsetenv("VELQUOR_VIDEO_DECODER");
        FakeRegistry registry({software("avdec_h264"), hardware("vah264dec")});
        LogCapture log;
        VideoDecoderChoice::apply(registry);
        QCOMPARE(registry.chosenAmong({u"avdec_h264"_s, u"vah264dec"_s}), QStringLiteral("vah264dec"));
        QVERIFY(log.anyContains(
            QStringLiteral("[Video] Decoders: hardware first: vah264dec (hardware, VA-API)")));
    }

    // This machine's GStreamer: the software decoder where there is no hardware one, the choice seen in
    // what a decoding bin makes for a real clip, and the line naming the decoder that plays it.
    void onThisMachinesGStreamer()
    {
        GstVideoDecoderRegistry registry;
        const QList<Decoder> decoders = registry.videoDecoders();
        if (std::none_of(decoders.begin(), decoders.end(),
                         [](const Decoder& d) { return d.name == u"avdec_h264"_s; }))
            QSKIP("GStreamer's libav decoders are not installed");
        if (!QFile::exists(clip(QStringLiteral("clip-720p.mp4"))))
            QSKIP("VELQUOR_TEST_VIDEOS does not name the generated clips (scripts/make-test-videos.sh)");
        qunsetenv("VELQUOR_VIDEO_DECODER");
        LogCapture log;
        const VideoDecoderChoice::Decision decision = VideoDecoderChoice::apply(registry);
        QVERIFY(VideoDecoderChoice::logDecodersInUse());
        const QString expected = decision.hardware.isEmpty() ? QStringLiteral("avdec_h264") : QString();

        GError* error = nullptr;
        const QByteArray description = "filesrc location=\"" +
                                       clip(QStringLiteral("clip-720p.mp4")).toUtf8() +
                                       "\" ! decodebin ! fakesink";
        GstElement* pipeline = gst_parse_launch(description.constData(), &error);
        QVERIFY2(pipeline && !error, error ? error->message : "no pipeline");
        gst_element_set_state(pipeline, GST_STATE_PAUSED);
        gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        // Hardware present here: whichever H.264 decoder was put first; otherwise the software one.
        const QString decoder = expected.isEmpty() ? decision.hardware.first() : expected;
        QTRY_VERIFY2(log.anyContains(QStringLiteral("[Video] Decoder: ") + decoder),
                     qPrintable(log.lines().join(u'\n')));
        if (decision.hardware.isEmpty())
            QVERIFY(log.anyContains(QStringLiteral("[Video] Decoder: avdec_h264 (software)")));
    }
};

QTEST_GUILESS_MAIN(TestVideoDecoderChoice)
#include "tst_video_decoder_choice.moc"
