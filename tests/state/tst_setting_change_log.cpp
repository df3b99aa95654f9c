#include "FakePreferenceStore.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "state/AudioSettings.h"
#include "state/SettingChangeLog.h"
#include "state/VideoFitSetting.h"

#include <QTest>

using namespace Qt::StringLiterals;

// One journal line per setting a technician changes; a dragged slider is one line once it rests, and
// what start-up loads is nobody's change.
class TestSettingChangeLog : public QObject {
    Q_OBJECT

private slots:
    void oneLinePerChangeOnceArmed()
    {
        FakePreferenceStore preferences;
        preferences.setValue(u"app_volume_level"_s, 0.3);
        ManualClock clock;
        AudioSettings audio(preferences);
        VideoFitSetting fit(preferences);
        SettingChangeLog changes(audio, fit, clock);
        LogCapture log;

        audio.load();
        clock.advanceBy(SettingChangeLog::kVolumeRestMs);
        QVERIFY(log.lines().isEmpty());
        changes.arm();

        // A drag across the slider: many steps, one line when it rests.
        for (int step = 31; step <= 75; ++step) {
            audio.setVolume(step / 100.0);
            clock.advanceBy(20);
        }
        QVERIFY(log.lines().isEmpty());
        clock.advanceBy(SettingChangeLog::kVolumeRestMs);
        QCOMPARE(log.lines(), QStringList{u"[Settings] Setting changed: volume 75%"_s});

        audio.toggleMute();
        fit.cycleMode();
        QCOMPARE(log.lines().mid(1), (QStringList{u"[Settings] Setting changed: sound muted"_s,
                                                  u"[Settings] Setting changed: video fit fill"_s}));
    }
};

QTEST_GUILESS_MAIN(TestSettingChangeLog)
#include "tst_setting_change_log.moc"
