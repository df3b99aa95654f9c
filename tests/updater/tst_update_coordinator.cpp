/*
 * Drives the update coordinator through whole updates and checks its answers, its saved journal
 * and the calls made to the fake package tools. Helper wires it up: time moves only through
 * advance(), which also ticks the coordinator, and the fakes decide how installs, repairs and
 * signature checks end. An accepted update goes from the kept copy and the install into probation,
 * then to confirmed or rolled back. Restart tests replace the coordinator with a new one over the
 * same state folder, so what carries over is the journal on disk and the state of the fakes.
 */
#include "FakePackageSystem.h"
#include "FakeReleaseSignature.h"
#include "UpdateCoordinator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

namespace {

// 4000 bytes, below the limit of 8000 that Helper sets. The content is arbitrary because the fakes
// know a package by its path, not by its bytes.
const QByteArray kPackage(4000, 'p');

QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The helper's rules over a fake of the package tools, on a clock the test moves. Build 5 runs; the
// player hands over a package of build 6, signed by the release key.
struct Helper {
    QTemporaryDir state;
    FakePackageSystem packages;
    FakeReleaseSignature signature;
    // Milliseconds, read by the coordinator through the clock function it gets in start().
    qint64 now = 0;
    QStringList log;
    UpdateCoordinator::Settings settings;
    // Declared after the fakes and the folder it works with, so it is destroyed before them.
    std::unique_ptr<UpdateCoordinator> coordinator;
    // The last answers of the two callbacks; an empty optional means that the callback has not
    // run, which refusals() checks.
    std::optional<UpdateCoordinator::Answer> accepted;
    std::optional<UpdateCoordinator::Answer> installed;

    Helper()
    {
        settings.stateFolder = state.path();
        settings.packageName = QStringLiteral("velquor");
        settings.maxBytes = 8000;
        // Three minutes to report ready, then five minutes of staying up; three starts count as
        // crashing. The tests step right up to these limits, so a change here changes their
        // numbers too.
        settings.readyTimeoutMs = 180'000;
        settings.stableMs = 300'000;
        settings.crashStarts = 3;
        // Comes before the two calls below because they need candidatePath(), which belongs to the
        // coordinator.
        start();
        describeCandidate(QStringLiteral("velquor"), QStringLiteral("1.0.0-6"), QStringLiteral("amd64"));
        signature.verdicts.insert(coordinator->candidatePath(), ReleaseSignature::Verdict::Trusted);
    }
    // A (re)start of the helper: it reads its journal.
    void start()
    {
        // The new coordinator is built before the assignment destroys the old one. A callback of
        // the old one may still be parked in `packages`, so the tests that restart do not call
        // finishInstall() themselves afterwards.
        coordinator = std::make_unique<UpdateCoordinator>(
            packages, signature, [this] { return now; }, settings,
            [this](const QString& line) { log << line; });
    }
    void describeCandidate(const QString& name, const QString& version, const QString& arch)
    {
        // Keyed by path, so a second call replaces the first description; refusals() relies on
        // that to alter the candidate.
        packages.packages.insert(coordinator->candidatePath(), {name, version, arch});
    }
    // A request that should be accepted: digest and size are those of kPackage, and build 6
    // matches the version 1.0.0-6 described in the constructor. The refusal tests then spoil one
    // thing.
    [[nodiscard]] UpdaterRequest request(qint64 build = 6) const
    {
        UpdaterRequest r;
        r.kind = UpdaterRequest::Kind::Install;
        r.operationId = 7;
        r.releaseId = 3;
        r.targetBuild = build;
        r.sha256 = sha256Of(kPackage);
        r.sizeBytes = kPackage.size();
        return r;
    }
    void install(UpdaterRequest r, const QByteArray& bytes = kPackage)
    {
        const QString handed = state.filePath(QStringLiteral("handed.deb"));
        QFile file(handed);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        const int fd = ::open(QFile::encodeName(handed).constData(), O_RDONLY);
        // The descriptor is closed as soon as this call returns, so the coordinator has to take
        // what it needs from it before then.
        coordinator->install(
            r, fd, [this](const UpdateCoordinator::Answer& a) { accepted = a; },
            [this](const UpdateCoordinator::Answer& a) { installed = a; });
        ::close(fd);
    }
    void advance(qint64 ms)
    {
        // Steps of at most one second, each followed by a tick: 2500 ms gives 1000, 1000 and 500.
        // One big jump would give a single tick and hide at which second something happens.
        for (qint64 step = 0; step < ms; step += 1000) {
            now += std::min<qint64>(1000, ms - step);
            coordinator->tick();
        }
    }
    [[nodiscard]] UpdaterJournal saved() const
    {
        // Loaded from disk on each call, so the tests see what a restarted helper would find
        // rather than what the coordinator has in memory.
        return UpdaterJournal::load(state.filePath(QStringLiteral("state.json")));
    }
};

} // namespace

class TestUpdateCoordinator : public QObject {
    Q_OBJECT

private slots:
    // Each refusal: a clear code, nothing installed, the running build as it was, no file left.
    void refusals_data()
    {
        // `fault` names what the test spoils, `code` the answer expected for it.
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("code");
        QTest::newRow("checksum mismatch") << QByteArray("sha") << QStringLiteral("CHECKSUM_MISMATCH");
        QTest::newRow("size mismatch") << QByteArray("size") << QStringLiteral("SIZE_MISMATCH");
        QTest::newRow("larger than the limit") << QByteArray("big") << QStringLiteral("TOO_LARGE");
        QTest::newRow("not a package") << QByteArray("notdeb") << QStringLiteral("NOT_A_PACKAGE");
        QTest::newRow("another package") << QByteArray("name") << QStringLiteral("PACKAGE_NAME_MISMATCH");
        QTest::newRow("another architecture")
            << QByteArray("arch") << QStringLiteral("ARCHITECTURE_MISMATCH");
        QTest::newRow("an older version") << QByteArray("older") << QStringLiteral("VERSION_NOT_NEWER");
        QTest::newRow("the installed version") << QByteArray("equal") << QStringLiteral("VERSION_NOT_NEWER");
        QTest::newRow("not the build asked for") << QByteArray("build") << QStringLiteral("BUILD_MISMATCH");
        QTest::newRow("no build to return to") << QByteArray("nokeep") << QStringLiteral("NO_KEPT_BUILD");
        QTest::newRow("the player's package half-installed")
            << QByteArray("half") << QStringLiteral("NO_KEPT_BUILD");
        QTest::newRow("a build that trusts no release key")
            << QByteArray("nokey") << QStringLiteral("NO_TRUSTED_KEY");
        QTest::newRow("an unsigned package") << QByteArray("unsigned") << QStringLiteral("SIGNATURE_MISSING");
        QTest::newRow("a package signed by another key")
            << QByteArray("otherkey") << QStringLiteral("SIGNATURE_UNTRUSTED");
        QTest::newRow("a signature that does not match the package")
            << QByteArray("badsig") << QStringLiteral("SIGNATURE_INVALID");
        QTest::newRow("no file with the request") << QByteArray("nofd") << QStringLiteral("BAD_REQUEST");
        QTest::newRow("another update under way") << QByteArray("busy") << QStringLiteral("BUSY");
    }
    void refusals()
    {
        QFETCH(QByteArray, fault);
        QFETCH(QString, code);
        Helper h;
        UpdaterRequest request = h.request();
        // The faults spoil the request, the description of the candidate or the settings of the
        // fakes; the handed file stays the same. With `size` 4001 bytes are announced for 4000.
        // With `big` 9000 are announced, and TOO_LARGE is expected although the file itself would
        // fit.
        if (fault == "sha")
            request.sha256 = sha256Of("other");
        else if (fault == "size")
            request.sizeBytes += 1;
        else if (fault == "big")
            request.sizeBytes = 9000;
        else if (fault == "notdeb")
            h.packages.packages.clear();
        else if (fault == "name")
            h.describeCandidate(QStringLiteral("bash"), QStringLiteral("1.0.0-6"), QStringLiteral("amd64"));
        else if (fault == "arch")
            h.describeCandidate(QStringLiteral("velquor"), QStringLiteral("1.0.0-6"), QStringLiteral("i386"));
        else if (fault == "older")
            h.describeCandidate(QStringLiteral("velquor"), QStringLiteral("1.0.0-4"),
                                QStringLiteral("amd64"));
        else if (fault == "equal")
            h.describeCandidate(QStringLiteral("velquor"), QStringLiteral("1.0.0-5"),
                                QStringLiteral("amd64"));
        else if (fault == "build")
            request.targetBuild = 9;
        else if (fault == "nokeep")
            h.packages.canKeep = false;
        else if (fault == "half")
            h.packages.installed.reset();
        else if (fault == "nokey")
            h.signature.keyTrusted = false;
        else if (fault == "unsigned")
            h.signature.verdicts.remove(h.coordinator->candidatePath());
        else if (fault == "otherkey")
            h.signature.verdicts.insert(h.coordinator->candidatePath(), ReleaseSignature::Verdict::Untrusted);
        else if (fault == "badsig")
            h.signature.verdicts.insert(h.coordinator->candidatePath(), ReleaseSignature::Verdict::Invalid);
        if (fault == "nofd") {
            // Passes -1 as the descriptor and an empty function as the second callback, since the
            // request must be refused before any install.
            h.coordinator->install(request, -1, [&h](const UpdateCoordinator::Answer& a) { h.accepted = a; },
                                   {});
        } else if (fault == "busy") {
            // The first update stays in its install because the fake holds it. Its answer is
            // cleared so that the checks below look at the second one.
            h.packages.holdInstalls = true;
            h.install(request);
            QVERIFY(h.accepted && h.accepted->ok);
            h.accepted.reset();
            h.install(request);
        } else {
            h.install(request);
        }
        QVERIFY(h.accepted);
        QVERIFY(!h.accepted->ok);
        QCOMPARE(h.accepted->code, code);
        QVERIFY(!h.accepted->message.isEmpty());
        // A refusal is told through the first callback alone; the second one belongs to an install
        // that began.
        QVERIFY(!h.installed);
        // With `busy` the first update is still going on, so an install call and a journal that is
        // not idle are to be expected.
        if (fault != "busy") {
            QVERIFY(h.packages.installs.isEmpty());
            // For `half` nothing was installed to begin with, and the refusal must not change
            // that.
            QCOMPARE(h.packages.installed.value_or(QString()),
                     fault == "half" ? QString() : QStringLiteral("1.0.0-5"));
            QVERIFY(!QFile::exists(h.coordinator->candidatePath()));
            QCOMPARE(h.saved().phase, UpdaterJournal::Phase::Idle);
        }
        // What the company did not sign is refused before the running build is kept.
        if (code == u"NO_TRUSTED_KEY" || code.startsWith(u"SIGNATURE_"))
            QCOMPARE(h.packages.keepCount, 0);
    }

    // The installed build is kept first; the new one is installed and stays once it has been ready
    // and up for the stable time; it is then the kept build.
    void installsKeepsAndConfirms()
    {
        Helper h;
        h.install(h.request());
        QVERIFY(h.accepted && h.accepted->ok);
        QCOMPARE(h.packages.keepCount, 1);
        QCOMPARE(h.packages.installs.size(), 1);
        QCOMPARE(h.packages.installs[0].path, h.coordinator->candidatePath());
        // Going from 1.0.0-5 to 1.0.0-6 is no downgrade, so the flag stays off; the way back in
        // rollsBack() needs it.
        QVERIFY(!h.packages.installs[0].allowDowngrade);
        QVERIFY(h.installed && h.installed->ok);
        // The fake ended the install inside install(), so the journal is already in probation,
        // with 1.0.0-5 as the build to return to.
        QCOMPARE(h.saved().phase, UpdaterJournal::Phase::Probation);
        QCOMPARE(h.saved().keptVersion, QStringLiteral("1.0.0-5"));
        QCOMPARE(h.saved().outcome.result, QStringLiteral("probation"));

        // Started and ready at 20 s. At 319 s the build has been up for 299 s and is still on
        // probation; the last second completes the 300 s.
        h.advance(20'000);
        h.coordinator->noteStarted(6);
        h.coordinator->noteReady(6);
        h.advance(299'000);
        QCOMPARE(h.saved().phase, UpdaterJournal::Phase::Probation);
        h.advance(1000);
        const UpdaterJournal journal = h.saved();
        QCOMPARE(journal.phase, UpdaterJournal::Phase::Idle);
        QCOMPARE(journal.outcome.result, QStringLiteral("confirmed"));
        // The new build has taken the place of the old one, and the folder holds just one file, so
        // kept packages do not pile up.
        QCOMPARE(journal.keptVersion, QStringLiteral("1.0.0-6"));
        QVERIFY(QFile::exists(journal.keptPath));
        QCOMPARE(QDir(h.coordinator->keptFolder()).entryList(QDir::Files).size(), 1);
        QCOMPARE(h.packages.installs.size(), 1); // no rollback
    }

    // A new build that never says it is ready, or keeps starting again after it was, is replaced by
    // the kept build; what the player is told names the cause.
    void rollsBack_data()
    {
        QTest::addColumn<bool>("becomesReady");
        QTest::addColumn<QString>("code");
        QTest::newRow("never ready") << false << QStringLiteral("ROLLBACK_NOT_READY");
        QTest::newRow("starts again and again") << true << QStringLiteral("ROLLBACK_CRASHING");
    }
    void rollsBack()
    {
        QFETCH(bool, becomesReady);
        QFETCH(QString, code);
        Helper h;
        h.install(h.request());
        QVERIFY(h.installed && h.installed->ok);
        // Ready at 0 s, then starts at 10, 20 and 30 s. The third one reaches crashStarts, well
        // inside the 300 s, and the rollback must begin within noteStarted() itself, as no tick
        // follows.
        if (becomesReady) {
            h.coordinator->noteReady(6);
            for (int start = 0; start < 3; ++start) {
                h.advance(10'000);
                h.coordinator->noteStarted(6);
            }
        } else {
            // The old build saying so does not count.
            h.coordinator->noteReady(5);
            // After 179 s there is still only the first install; the tick at 180 s reaches the
            // limit and starts the second.
            h.advance(179'000);
            QCOMPARE(h.packages.installs.size(), 1);
            h.advance(1000);
        }
        // The fake ends both installs at once, so the rollback is already over here. Going from
        // 1.0.0-6 to 1.0.0-5 is a downgrade and has to be allowed explicitly.
        QCOMPARE(h.packages.installs.size(), 2);
        QVERIFY(h.packages.installs[1].allowDowngrade);
        QCOMPARE(h.packages.installs[1].path, h.saved().keptPath);
        QCOMPARE(h.packages.installed, std::optional(QStringLiteral("1.0.0-5")));
        const UpdaterJournal journal = h.saved();
        QCOMPARE(journal.phase, UpdaterJournal::Phase::Idle);
        QCOMPARE(journal.outcome.result, QStringLiteral("rolled_back"));
        QCOMPARE(journal.outcome.code, code);
        // The outcome still names the request it belongs to, operation 7 and build 6, though build
        // 5 is back.
        QCOMPARE(journal.outcome.operationId, 7);
        QCOMPARE(journal.outcome.targetBuild, 6);
        QVERIFY(!QFile::exists(h.coordinator->candidatePath()));
    }

    void failedInstallLeavesTheBuildOrPutsItBack_data()
    {
        // `left` is the version the failed install leaves behind, empty for none; `installs`
        // counts the install calls, 2 when the kept build had to be put back.
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("installs");
        QTest::newRow("nothing changed") << QStringLiteral("1.0.0-5") << 1;
        QTest::newRow("half-installed") << QString() << 2;
    }
    void failedInstallLeavesTheBuildOrPutsItBack()
    {
        QFETCH(QString, left);
        QFETCH(int, installs);
        Helper h;
        h.packages.holdInstalls = true;
        h.install(h.request());
        // Ends the first install as failed. With nothing left installed the coordinator asks for
        // the kept build from within this callback, and that install is held too, so the test has
        // to end it as well.
        h.packages.finishInstall(false, left);
        if (installs == 2)
            h.packages.finishInstall(); // the kept build goes back
        QCOMPARE(h.packages.installs.size(), installs);
        // Putting the kept build back succeeds, yet the answer and the outcome are still a
        // failure: the update asked for was not installed.
        QVERIFY(h.installed && !h.installed->ok);
        QCOMPARE(h.installed->code, QStringLiteral("INSTALL_FAILED"));
        QCOMPARE(h.packages.installed, std::optional(QStringLiteral("1.0.0-5")));
        QCOMPARE(h.saved().outcome.result, QStringLiteral("failed"));
        QCOMPARE(h.saved().phase, UpdaterJournal::Phase::Idle);
    }

    // A helper that died (power cut, kill) at any step finds its journal at the next start and
    // completes or undoes what was under way.
    void recovers_data()
    {
        // `moment` is where the helper is cut off, `installedAfterCut` what the tools left, empty
        // for nothing, and the last two columns are what recovery must arrive at. The three
        // `installing` rows differ in that version: build 6 in place can still be confirmed, while
        // build 5 or nothing ends as rolled back.
        QTest::addColumn<QByteArray>("moment");
        QTest::addColumn<QString>("installedAfterCut");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("installedAtEnd");
        QTest::newRow("during the install, new build unpacked and configured")
            << QByteArray("installing") << QStringLiteral("1.0.0-6") << QStringLiteral("confirmed")
            << QStringLiteral("1.0.0-6");
        QTest::newRow("during the install, new build half unpacked")
            << QByteArray("installing") << QString() << QStringLiteral("rolled_back")
            << QStringLiteral("1.0.0-5");
        QTest::newRow("during the install, before dpkg began")
            << QByteArray("installing") << QStringLiteral("1.0.0-5") << QStringLiteral("rolled_back")
            << QStringLiteral("1.0.0-5");
        QTest::newRow("during the probation") << QByteArray("probation") << QStringLiteral("1.0.0-6")
                                              << QStringLiteral("confirmed") << QStringLiteral("1.0.0-6");
        QTest::newRow("during the rollback") << QByteArray("rollback") << QString()
                                             << QStringLiteral("rolled_back") << QStringLiteral("1.0.0-5");
    }
    void recovers()
    {
        QFETCH(QByteArray, moment);
        QFETCH(QString, installedAfterCut);
        QFETCH(QString, result);
        QFETCH(QString, installedAtEnd);
        Helper h;
        // Held, so that for `installing` the cut falls while the install is still open.
        h.packages.holdInstalls = true;
        h.install(h.request());
        // Both moments come after the install, so it is ended first and the update enters
        // probation.
        if (moment == "probation" || moment == "rollback") {
            h.packages.finishInstall();
            if (moment == "rollback")
                h.advance(180'000); // never ready: the rollback starts, and is cut
        }
        // The cut: the helper is gone; what dpkg left is what the test says.
        h.packages.installed =
            installedAfterCut.isEmpty() ? std::nullopt : std::optional<QString>(installedAfterCut);
        // From here installs end at once, so a rollback begun by recover() is over when it
        // returns.
        h.packages.holdInstalls = false;
        h.start();
        h.coordinator->recover();
        // A new build found in place still has to prove itself: it must report ready and stay up
        // for the full 300 s.
        if (result == u"confirmed") {
            h.coordinator->noteReady(6);
            h.advance(300'000);
        }
        const UpdaterJournal journal = h.saved();
        QCOMPARE(journal.phase, UpdaterJournal::Phase::Idle);
        QCOMPARE(journal.outcome.result, result);
        QCOMPARE(h.packages.installed.value_or(QString()), installedAtEnd);
        // An install cut in the middle can leave dpkg's work unfinished, so a repair must have
        // been tried.
        if (moment == "installing")
            QVERIFY(h.packages.repairs >= 1);
    }

    // A helper that comes back while a package tool it started still holds dpkg's lock waits for it.
    void recoveryWaitsForTheLock()
    {
        Helper h;
        h.packages.holdInstalls = true;
        h.install(h.request());
        // The failing repair plays the lock that another process still holds.
        h.packages.repairSucceeds = false;
        h.packages.holdInstalls = false;
        h.start();
        h.coordinator->recover();
        QCOMPARE(h.packages.repairs, 1);
        // One whole interval brings exactly one more attempt.
        h.advance(UpdateCoordinator::kRepairRetryMs);
        QCOMPARE(h.packages.repairs, 2);
        // The orphaned tool finished the install meanwhile.
        h.packages.installed = QStringLiteral("1.0.0-6");
        h.packages.repairSucceeds = true;
        // The third attempt succeeds. Build 6 is found installed, so the update goes into
        // probation and the first install call remains the only one.
        h.advance(UpdateCoordinator::kRepairRetryMs);
        QCOMPARE(h.saved().phase, UpdaterJournal::Phase::Probation);
        QCOMPARE(h.packages.installs.size(), 1); // nothing installed over it
    }
};

QTEST_GUILESS_MAIN(TestUpdateCoordinator)
#include "tst_update_coordinator.moc"
