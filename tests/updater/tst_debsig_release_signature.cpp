/*
 * Runs the signature check with real gpg, debsigs and debsig-verify processes and compares its
 * verdicts with what each package deserves. initTestCase() makes two keys, turns each into a
 * policy and keyring, and builds five package files that the later tests only read. Calls to gpg
 * go through run(), which points it at a key store in the temporary folder, so the keys made there
 * are shared by the tests. signatureFor() then gives the checker the combined trust folder. A test
 * that alters that folder must restore it, because the following ones rely on it.
 */
#include "DebsigReleaseSignature.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The release signature as a display checks it: real packages signed with debsigs by throw-away keys,
// the policy and keyring made by the build's own step (cmake/DebsigTrust.cmake), debsig-verify. All in
// a temporary folder: nothing of this machine's is read or written.
namespace {
// An exit code of -1 stands for a program that could not be started, crashed or ran out of time,
// so a test for 0 covers those as well.
struct Ran {
    int exitCode = -1;
    QByteArray output;
};
} // namespace

class TestDebsigReleaseSignature : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    // Fingerprints in hexadecimal, set once by initTestCase(); the trust folders are named after
    // them and sign() passes them to debsigs.
    QString m_releaseKey;
    QString m_otherKey;

    [[nodiscard]] QString path(const QString& name) const { return m_folder.filePath(name); }

    // Output and errors come back merged, because the callers print or search the messages without
    // caring which stream a tool used.
    Ran run(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GNUPGHOME"), path(QStringLiteral("gnupg")));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // The limit is in milliseconds, so a program has two minutes; the call also returns false
        // when the program could not be started.
        if (!process.waitForFinished(120000))
            return {-1, "did not end: " + program.toUtf8()};
        // After a crash exitCode() has no meaning, so -1 replaces it.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
    }
    // For steps that must succeed: the command and its output go to the test log only when it
    // failed.
    bool ran(const QString& program, const QStringList& arguments) const
    {
        const Ran result = run(program, arguments);
        if (result.exitCode != 0)
            qWarning().noquote() << program << arguments.join(u' ') << "\n" << result.output;
        return result.exitCode == 0;
    }

    // A new key whose primary key signs (or does what `usage` says); its fingerprint. `options` go
    // to gpg before the command.
    QString makeKey(const QString& name, const QString& usage = QStringLiteral("sign"),
                    const QString& expiry = QStringLiteral("never"), const QStringList& options = {})
    {
        // --batch keeps gpg from asking questions, since nobody is there to answer.
        const QStringList arguments =
            QStringList{QStringLiteral("--batch"), QStringLiteral("--passphrase"), QString()} + options +
            QStringList{QStringLiteral("--quick-gen-key"), name, QStringLiteral("ed25519"), usage, expiry};
        if (!ran(QStringLiteral("gpg"), arguments))
            return {};
        const Ran listed =
            run(QStringLiteral("gpg"),
                {QStringLiteral("--with-colons"), QStringLiteral("--list-keys"), QStringLiteral("--"), name});
        // In the colon listing the fingerprint is the tenth field of an `fpr` record, index 9
        // after the split. The primary key's record comes before those of its subkeys, so the
        // first match is the primary's.
        for (const QByteArray& line : listed.output.split('\n')) {
            if (line.startsWith("fpr:"))
                return QString::fromLatin1(line.split(':').value(9));
        }
        // No record found gives an empty string, which the callers check with isEmpty().
        return {};
    }
    // An empty export counts as a failure too, since write() must return more than 0. When gpg
    // failed the file is not even opened, so no empty key file appears.
    bool exportKey(const QString& fingerprint, const QString& file) const
    {
        const Ran exported =
            run(QStringLiteral("gpg"), {QStringLiteral("--armor"), QStringLiteral("--export"), fingerprint});
        QFile out(file);
        return exported.exitCode == 0 && out.open(QIODevice::WriteOnly) && out.write(exported.output) > 0;
    }
    // The build's step: policy and keyring for the key in `file`, below `out`.
    Ran makeTrust(const QString& file, const QString& out) const
    {
        // The -D definitions have to come before -P, or the script would run without KEY and OUT.
        return run(QStringLiteral(VELQUOR_CMAKE_COMMAND),
                   {QStringLiteral("-DKEY=") + file, QStringLiteral("-DOUT=") + out, QStringLiteral("-P"),
                    QStringLiteral(VELQUOR_SOURCE_DIR "/cmake/DebsigTrust.cmake")});
    }
    // The control data is the same for each package, version 1.0.0-6; only `content` tells them
    // apart.
    bool makePackage(const QString& file, const QByteArray& content) const
    {
        const QString tree = path(QStringLiteral("tree"));
        // The same tree serves each package, so what an earlier call left is removed first.
        QDir(tree).removeRecursively();
        QDir().mkpath(tree + QStringLiteral("/DEBIAN"));
        QDir().mkpath(tree + QStringLiteral("/usr/share/velquor"));
        QFile control(tree + QStringLiteral("/DEBIAN/control"));
        QFile payload(tree + QStringLiteral("/usr/share/velquor/payload"));
        if (!control.open(QIODevice::WriteOnly) || !payload.open(QIODevice::WriteOnly))
            return false;
        control.write("Package: velquor\nVersion: 1.0.0-6\nArchitecture: amd64\n"
                      "Maintainer: Velquor maintainers <maintainers@velquor.example>\nDescription: test\n");
        payload.write(content);
        // Closed here so that the buffered bytes are written out before dpkg-deb reads the tree.
        control.close();
        payload.close();
        // --root-owner-group records the files as root's, which lets the test build packages
        // without being root.
        return ran(QStringLiteral("dpkg-deb"),
                   {QStringLiteral("--root-owner-group"), QStringLiteral("--build"), tree, file});
    }
    bool sign(const QString& file, const QString& fingerprint) const
    {
        // "!": this very key, not a signing subkey gpg might prefer.
        return ran(QStringLiteral("debsigs"),
                   {QStringLiteral("--sign=origin"), QStringLiteral("-k"), fingerprint + u'!', file});
    }

    // An empty `fingerprint` makes the checker of a build without a key. The folders are the same
    // whatever the fingerprint, so two checkers differ only in the key they accept.
    [[nodiscard]] DebsigReleaseSignature signatureFor(const QString& fingerprint) const
    {
        DebsigReleaseSignature::Locations locations;
        locations.policies = path(QStringLiteral("trust/policies"));
        locations.keyrings = path(QStringLiteral("trust/keyrings"));
        return DebsigReleaseSignature(fingerprint, path(QStringLiteral("work")), locations);
    }

private slots:
    // Runs once before the tests; when a check fails here Qt Test skips them, so they can count on
    // the keys and packages.
    void initTestCase()
    {
        for (const char* tool : {"gpg", "debsigs", "debsig-verify", "dpkg-deb", "ar"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing (scripts/setup.sh installs it)").arg(tool)));
        QVERIFY(m_folder.isValid());
        QVERIFY(QDir().mkpath(path(QStringLiteral("gnupg"))));
        // gpg warns about a home folder that others can read or enter, and the warning would end
        // up in the merged output that exportKey() writes to a file.
        QFile::setPermissions(path(QStringLiteral("gnupg")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_releaseKey = makeKey(QStringLiteral("Velquor release <release@velquor.example>"));
        m_otherKey = makeKey(QStringLiteral("Someone else <other@example.com>"));
        QVERIFY(!m_releaseKey.isEmpty() && !m_otherKey.isEmpty());

        // The policy and keyring the package would install, and another vendor's beside them.
        QVERIFY(exportKey(m_releaseKey, path(QStringLiteral("release.asc"))));
        QVERIFY(exportKey(m_otherKey, path(QStringLiteral("other.asc"))));
        // The release key's trust goes straight to the folder the checker uses; the other key's is
        // made apart and copied in below.
        const Ran made = makeTrust(path(QStringLiteral("release.asc")), path(QStringLiteral("trust")));
        QVERIFY2(made.exitCode == 0, made.output.constData());
        // The step is expected to print the fingerprint it took, which shows that it read the
        // right key.
        QVERIFY2(made.output.contains(m_releaseKey.toLatin1()), made.output.constData());
        QVERIFY(makeTrust(path(QStringLiteral("other.asc")), path(QStringLiteral("vendor"))).exitCode == 0);
        // After this copy trust/policies and trust/keyrings each have a folder for both
        // fingerprints, as on a machine where another vendor's package is installed.
        for (const char* kind : {"policies", "keyrings"}) {
            const QString from = path(QStringLiteral("vendor/%1/%2").arg(QLatin1String(kind), m_otherKey));
            const QString to = path(QStringLiteral("trust/%1/%2").arg(QLatin1String(kind), m_otherKey));
            QVERIFY(QDir().mkpath(to));
            for (const QString& name : QDir(from).entryList(QDir::Files))
                QVERIFY(QFile::copy(from + u'/' + name, to + u'/' + name));
        }

        QVERIFY(makePackage(path(QStringLiteral("signed.deb")), "build six"));
        QVERIFY(sign(path(QStringLiteral("signed.deb")), m_releaseKey));
        QVERIFY(makePackage(path(QStringLiteral("unsigned.deb")), "build six"));
        QVERIFY(makePackage(path(QStringLiteral("other.deb")), "build six"));
        QVERIFY(sign(path(QStringLiteral("other.deb")), m_otherKey));
        // The release key's signature of one package carried over to another one.
        QVERIFY(makePackage(path(QStringLiteral("tampered.deb")), "build six, changed after signing"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("members"))));
        // `ar x` unpacks into the current folder, which is why this process gets its own working
        // directory instead of going through run().
        QProcess extract;
        extract.setWorkingDirectory(path(QStringLiteral("members")));
        extract.start(QStringLiteral("ar"), {QStringLiteral("x"), path(QStringLiteral("signed.deb")),
                                             QStringLiteral("_gpgorigin")});
        QVERIFY(extract.waitForFinished() && extract.exitCode() == 0);
        // `ar q` appends the member at the end and leaves the others as they are.
        QVERIFY(ran(QStringLiteral("ar"), {QStringLiteral("q"), path(QStringLiteral("tampered.deb")),
                                           path(QStringLiteral("members/_gpgorigin"))}));
        // The same letter 4096 times: without the ar header at its start the file cannot be read
        // as a package.
        QFile junk(path(QStringLiteral("junk.deb")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'j'));
    }

    void cleanupTestCase()
    {
        // gpg leaves an agent running for this key store. run() sets GNUPGHOME, so the agents of
        // the temporary folder are ended and not the user's own.
        run(QStringLiteral("gpgconf"), {QStringLiteral("--kill"), QStringLiteral("all")});
    }

    void verdicts_data()
    {
        QTest::addColumn<QString>("package");
        // Verdicts travel as int, which Qt's test tables take without registering the enum as a
        // metatype.
        QTest::addColumn<int>("verdict");
        QTest::newRow("signed by the release key")
            << QStringLiteral("signed.deb") << int(ReleaseSignature::Verdict::Trusted);
        QTest::newRow("unsigned") << QStringLiteral("unsigned.deb")
                                  << int(ReleaseSignature::Verdict::Missing);
        QTest::newRow("signed by a key another policy of the machine trusts")
            << QStringLiteral("other.deb") << int(ReleaseSignature::Verdict::Untrusted);
        QTest::newRow("a signature of other contents")
            << QStringLiteral("tampered.deb") << int(ReleaseSignature::Verdict::Invalid);
        QTest::newRow("not a package")
            << QStringLiteral("junk.deb") << int(ReleaseSignature::Verdict::Invalid);
    }
    void verdicts()
    {
        QFETCH(QString, package);
        QFETCH(int, verdict);
        DebsigReleaseSignature signature = signatureFor(m_releaseKey);
        // Checked first so that a refusal below comes from the package and not from a broken trust
        // folder.
        QCOMPARE(int(signature.readiness().verdict), int(ReleaseSignature::Verdict::Trusted));
        const ReleaseSignature::Result result = signature.check(path(package));
        QVERIFY2(int(result.verdict) == verdict, qPrintable(result.detail));
        QVERIFY(!result.detail.isEmpty());
    }

    // The other vendor's policy on its own would pass its package: only the release key's counts.
    void otherVendorsPolicyWouldPassItsPackage()
    {
        // debsig-verify chooses the policy folder by the key that signed, and so finds the other
        // vendor's. It passes here, which means that the Untrusted verdict for the same file in
        // verdicts() has to come from the checker being tied to the release key.
        const Ran direct = run(QStringLiteral("debsig-verify"),
                               {QStringLiteral("--policies-dir"), path(QStringLiteral("trust/policies")),
                                QStringLiteral("--keyrings-dir"), path(QStringLiteral("trust/keyrings")),
                                path(QStringLiteral("other.deb"))});
        QCOMPARE(direct.exitCode, 0);
    }

    void withoutAKeyNothingIsTrusted_data()
    {
        QTest::addColumn<bool>("built");
        QTest::addColumn<QString>("removed");
        // The empty `removed` marks the row in which the trust folder stays whole and the checker
        // merely has no fingerprint.
        QTest::newRow("built without a key") << false << QString();
        QTest::newRow("its policy removed") << true << QStringLiteral("policies");
        QTest::newRow("its keyring removed") << true << QStringLiteral("keyrings");
    }
    void withoutAKeyNothingIsTrusted()
    {
        QFETCH(bool, built);
        QFETCH(QString, removed);
        const QString moved = path(QStringLiteral("trust/%1/%2").arg(removed, m_releaseKey));
        if (!removed.isEmpty())
            QVERIFY(QFile::rename(moved, moved + QStringLiteral(".away")));
        DebsigReleaseSignature signature = signatureFor(built ? m_releaseKey : QString());
        const ReleaseSignature::Verdict ready = signature.readiness().verdict;
        const ReleaseSignature::Result checked = signature.check(path(QStringLiteral("signed.deb")));
        // Put back before the comparisons: a failing QCOMPARE returns from the function, and the
        // next rows would miss the folder.
        if (!removed.isEmpty())
            QVERIFY(QFile::rename(moved + QStringLiteral(".away"), moved));
        QCOMPARE(int(ready), int(ReleaseSignature::Verdict::NoTrustedKey));
        QCOMPARE(int(checked.verdict), int(ReleaseSignature::Verdict::NoTrustedKey));
        QVERIFY(!checked.detail.isEmpty());
    }

    // The build refuses a key whose signatures debsig-verify would never accept, and a file of
    // several keys, instead of shipping a package that refuses every update.
    void buildRefusesKeysThatCannotWork_data()
    {
        // `says` is a piece of the message expected from the build step, so a row cannot pass by
        // failing for another reason.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("says");
        QTest::newRow("the primary key only certifies")
            << QStringLiteral("cert") << QByteArray("cannot sign");
        QTest::newRow("an expired key") << QStringLiteral("expired") << QByteArray("has expired");
        QTest::newRow("a revoked key") << QStringLiteral("revoked") << QByteArray("is revoked");
        QTest::newRow("two keys in the file") << QStringLiteral("two") << QByteArray("holds 2 keys");
        QTest::newRow("no key in the file") << QStringLiteral("none") << QByteArray("no OpenPGP public key");
    }
    void buildRefusesKeysThatCannotWork()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, says);
        const QString file = path(kind + QStringLiteral(".asc"));
        if (kind == u"cert") {
            // Signing would work through the subkey added below, yet the primary key itself can
            // only certify, and the row expects that to be refused.
            const QString primary =
                makeKey(QStringLiteral("Offline primary <offline@velquor.example>"), QStringLiteral("cert"));
            QVERIFY(!primary.isEmpty());
            QVERIFY(ran(QStringLiteral("gpg"),
                        {QStringLiteral("--batch"), QStringLiteral("--passphrase"), QString(),
                         QStringLiteral("--quick-add-key"), primary, QStringLiteral("ed25519"),
                         QStringLiteral("sign"), QStringLiteral("never")}));
            QVERIFY(exportKey(primary, file));
        } else if (kind == u"expired") {
            // Made in 2020, for a day.
            const QString expired =
                makeKey(QStringLiteral("Expired <expired@velquor.example>"), QStringLiteral("sign"),
                        QStringLiteral("1d"),
                        {QStringLiteral("--faked-system-time"), QStringLiteral("20200101T000000")});
            QVERIFY(!expired.isEmpty());
            QVERIFY(exportKey(expired, file));
        } else if (kind == u"revoked") {
            const QString revoked = makeKey(QStringLiteral("Revoked <revoked@velquor.example>"));
            QVERIFY(!revoked.isEmpty());
            // gpg's own revocation certificate, armed (its first line is commented out with ":").
            QFile certificate(path(QStringLiteral("gnupg/openpgp-revocs.d/%1.rev").arg(revoked)));
            QVERIFY(certificate.open(QIODevice::ReadOnly));
            QFile armed(path(QStringLiteral("revocation.asc")));
            QVERIFY(armed.open(QIODevice::WriteOnly));
            // Only the marker line is changed. The explanatory text before the armored block may
            // stay, as gpg skips it on import.
            armed.write(certificate.readAll().replace(":-----BEGIN", "-----BEGIN"));
            armed.close();
            // The import marks the key as revoked in the key store, so the export below carries
            // the revocation.
            QVERIFY(ran(QStringLiteral("gpg"),
                        {QStringLiteral("--batch"), QStringLiteral("--import"), armed.fileName()}));
            QVERIFY(exportKey(revoked, file));
        } else {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // Two armored blocks, one after the other, make a file with two keys.
            if (kind == u"two") {
                for (const char* name : {"release.asc", "other.asc"}) {
                    QFile in(path(QString::fromLatin1(name)));
                    QVERIFY(in.open(QIODevice::ReadOnly));
                    out.write(in.readAll());
                }
            } else {
                out.write("not a key\n");
            }
        }
        // Each kind has its own output folder, such as refused-cert, so a policy left by another
        // row cannot disturb the last check.
        const Ran made = makeTrust(file, path(QStringLiteral("refused-") + kind));
        QVERIFY(made.exitCode != 0);
        // CMake wraps long messages over several lines; simplified() turns each run of white space
        // into one space, so `holds 2 keys` is found even across a line break.
        QVERIFY2(made.output.simplified().contains(says), made.output.constData());
        // Failing is not enough: a refused key must leave no policy behind either.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("refused-%1/policies").arg(kind))));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The .moc file
// has to be included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDebsigReleaseSignature)
#include "tst_debsig_release_signature.moc"
