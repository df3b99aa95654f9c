#include "FakePreferenceStore.h"
#include "state/AudioSettings.h"
#include "state/PreferenceKeys.h"
#include "state/VideoFitSetting.h"

#include <QSignalSpy>
#include <QTest>

class TestAudioAndFitSettings : public QObject {
    Q_OBJECT

private slots:
    void setVolumeClampsAndCouplesMute_data()
    {
        QTest::addColumn<bool>("mutedBefore");
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("muted");

        QTest::newRow("above one stores one") << false << 1.7 << 1.0 << false;
        QTest::newRow("below zero stores zero and mutes") << false << -0.3 << 0.0 << true;
        QTest::newRow("zero mutes") << false << 0.0 << 0.0 << true;
        QTest::newRow("a volume after mute unmutes") << true << 0.4 << 0.4 << false;
        QTest::newRow("a volume while unmuted stays unmuted") << false << 0.25 << 0.25 << false;
    }
    void setVolumeClampsAndCouplesMute()
    {
        QFETCH(bool, mutedBefore);
        QFETCH(double, requested);
        QFETCH(double, volume);
        QFETCH(bool, muted);

        FakePreferenceStore preferences;
        AudioSettings audio(preferences);
        audio.setMuted(mutedBefore);
        audio.setVolume(requested);

        QCOMPARE(audio.volume(), volume);
        QCOMPARE(audio.isMuted(), muted);
        QCOMPARE(preferences.value(PreferenceKeys::volumeLevel)->toDouble(), volume);
        QCOMPARE(preferences.value(PreferenceKeys::isMuted)->toBool(), muted);
        QCOMPARE(audio.effectiveVolume(), muted ? 0.0 : volume);
    }

    void zeroThenVolumeSequence()
    {
        FakePreferenceStore preferences;
        AudioSettings audio(preferences);
        QSignalSpy mutedSpy(&audio, &AudioSettings::mutedChanged);
        audio.setVolume(0);
        audio.setVolume(0.4);
        QCOMPARE(mutedSpy.count(), 2);
        QVERIFY(!audio.isMuted());
        audio.toggleMute();
        QVERIFY(audio.isMuted());
        QCOMPARE(audio.volume(), 0.4);
    }

    void loadReadsStoredValues_data()
    {
        QTest::addColumn<QVariant>("storedVolume");
        QTest::addColumn<QVariant>("storedMuted");
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("muted");

        QTest::newRow("nothing stored") << QVariant() << QVariant() << 1.0 << false;
        QTest::newRow("stored real and truth value") << QVariant(0.35) << QVariant(true) << 0.35 << true;
        QTest::newRow("stored integer volume") << QVariant(qint64(0)) << QVariant(false) << 0.0 << false;
        QTest::newRow("out of range volume is clamped") << QVariant(3.5) << QVariant() << 1.0 << false;
        QTest::newRow("text volume ends the load with defaults")
            << QVariant(QStringLiteral("0.5")) << QVariant(true) << 1.0 << false;
        QTest::newRow("text mute ends the load with defaults")
            << QVariant(0.5) << QVariant(QStringLiteral("yes")) << 1.0 << false;
    }
    void loadReadsStoredValues()
    {
        QFETCH(QVariant, storedVolume);
        QFETCH(QVariant, storedMuted);
        QFETCH(double, volume);
        QFETCH(bool, muted);

        FakePreferenceStore preferences;
        if (storedVolume.isValid())
            preferences.setValue(PreferenceKeys::volumeLevel, storedVolume);
        if (storedMuted.isValid())
            preferences.setValue(PreferenceKeys::isMuted, storedMuted);
        AudioSettings audio(preferences);
        audio.load();
        QCOMPARE(audio.volume(), volume);
        QCOMPARE(audio.isMuted(), muted);
    }

    void failedWritesKeepTheValueForThisRun()
    {
        FakePreferenceStore preferences;
        preferences.failWrites = true;
        AudioSettings audio(preferences);
        audio.setVolume(0.6);
        QCOMPARE(audio.volume(), 0.6);
        VideoFitSetting fit(preferences);
        fit.setMode(VideoFitMode::Cover);
        QCOMPARE(fit.mode(), VideoFitMode::Cover);
    }

    void fitModeLoads_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");

        QTest::newRow("fill") << QVariant(QStringLiteral("fill")) << int(VideoFitMode::Fill);
        QTest::newRow("cover") << QVariant(QStringLiteral("cover")) << int(VideoFitMode::Cover);
        QTest::newRow("contain") << QVariant(QStringLiteral("contain")) << int(VideoFitMode::Contain);
        QTest::newRow("stretch is unknown and loads as contain")
            << QVariant(QStringLiteral("stretch")) << int(VideoFitMode::Contain);
        QTest::newRow("upper case is not recognised") << QVariant(QStringLiteral("FILL"))
                                                      << int(VideoFitMode::Contain);
    }
    void fitModeLoads()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);

        FakePreferenceStore preferences;
        VideoFitSetting fit(preferences);
        fit.setMode(VideoFitMode::Cover);  // a load must replace whatever was set
        preferences.setValue(PreferenceKeys::videoFitMode, stored);
        fit.load();
        QCOMPARE(int(fit.mode()), expected);
    }

    void absentFitModeLeavesTheModeUnchanged()
    {
        FakePreferenceStore preferences;
        VideoFitSetting fit(preferences);
        fit.setMode(VideoFitMode::Fill);
        preferences.remove(PreferenceKeys::videoFitMode);
        fit.load();
        QCOMPARE(fit.mode(), VideoFitMode::Fill);
    }

    void threeCyclesReturnToTheStart()
    {
        FakePreferenceStore preferences;
        VideoFitSetting fit(preferences);
        QSignalSpy spy(&fit, &VideoFitSetting::modeChanged);
        QCOMPARE(fit.cycleMode(), VideoFitMode::Fill);
        QCOMPARE(fit.cycleMode(), VideoFitMode::Cover);
        QCOMPARE(fit.cycleMode(), VideoFitMode::Contain);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(preferences.value(PreferenceKeys::videoFitMode)->toString(), QStringLiteral("contain"));
    }
};

QTEST_GUILESS_MAIN(TestAudioAndFitSettings)
#include "tst_audio_and_fit_settings.moc"
