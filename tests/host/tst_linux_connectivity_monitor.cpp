/*
 * Checks LinuxConnectivityMonitor against a made-up interface directory in a temporary folder and
 * against plain QNetworkInformation values, so the expected results do not depend on the network
 * of the machine running them. Interface values describe the links, writeInterface turns them into
 * files, and a monitor is then built over that directory with a ManualClock. The files have to be
 * in place before the monitor is constructed, because the link type is expected to be right
 * without a poll having run. Changes made to the files afterwards show up once the test moves the
 * clock on by the poll interval.
 */
#include "LogCapture.h"
#include "ManualClock.h"
#include "adapters/LinuxConnectivityMonitor.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using LinkType = ConnectivityMonitor::LinkType;

enum class Kind { Loopback, Cable, Wireless, Modem };

// operstate and carrier hold the bare text of the files; writeInterface appends the newline.
struct Interface {
    QString name;
    Kind kind;
    QString operstate;
    QString carrier; // empty: the file cannot be read, as when the interface is down
};

// Lays out a /sys/class/net look-alike with the files the monitor reads.
void writeInterface(const QString& net, const Interface& iface)
{
    const QString dir = QDir(net).filePath(iface.name);
    QDir().mkpath(dir);
    // Replaces the whole file, so calling writeInterface again for the same name overwrites the
    // earlier state. That is how a test plugs and unplugs a link under a running monitor.
    const auto put = [&dir](const QString& name, const QString& content) {
        QFile file(QDir(dir).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.toUtf8() + '\n');
    };
    put(QStringLiteral("operstate"), iface.operstate);
    // The removal matters on a second call: pollReportsOnlyChanges first writes the cable with
    // carrier 1 and then unplugs it, and without this the old 1 would still be readable.
    if (iface.carrier.isEmpty())
        QFile::remove(QDir(dir).filePath(QStringLiteral("carrier")));
    else
        put(QStringLiteral("carrier"), iface.carrier);
    // Wireless cards and modems get the same type 1 as a cable. What sets them apart in the files
    // is the wireless directory and the DEVTYPE line written below.
    put(QStringLiteral("type"), iface.kind == Kind::Loopback ? QStringLiteral("772") : QStringLiteral("1"));
    if (iface.kind == Kind::Wireless)
        QDir().mkpath(QDir(dir).filePath(QStringLiteral("wireless")));
    // A modem named wwan0 gives two lines, INTERFACE=wwan0 and DEVTYPE=wwan; the other kinds give
    // just the first.
    put(QStringLiteral("uevent"),
        QStringLiteral("INTERFACE=") + iface.name +
            (iface.kind == Kind::Modem ? QStringLiteral("\nDEVTYPE=wwan") : QString()));
}

// The name is fixed, so a later cable(...) rewrites the same directory instead of adding a second
// card. Passing {} as the carrier gives an empty string and thus no carrier file.
Interface cable(const QString& state, const QString& carrier = QStringLiteral("1"))
{
    return {QStringLiteral("enp3s0"), Kind::Cable, state, carrier};
}
Interface wireless(const QString& state, const QString& carrier = QStringLiteral("1"))
{
    return {QStringLiteral("wlp2s0"), Kind::Wireless, state, carrier};
}

const QString kUp = QStringLiteral("up");
const QString kDown = QStringLiteral("down");

} // namespace

// Lets a whole interface list be one column of a test table. It stands outside the unnamed
// namespace because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(QList<Interface>)

class tst_LinuxConnectivityMonitor : public QObject {
    Q_OBJECT

private slots:
    void readsTheLinkFromSysfs_data()
    {
        QTest::addColumn<QList<Interface>>("interfaces");
        QTest::addColumn<LinkType>("expected");
        const Interface lo{QStringLiteral("lo"), Kind::Loopback, QStringLiteral("unknown"),
                           QStringLiteral("1")};
        // A loopback that claims to be up with a carrier: its state gives no reason to reject it,
        // so the loopback rows test that it is ruled out for what it is.
        const Interface loUp{QStringLiteral("lo"), Kind::Loopback, kUp, QStringLiteral("1")};

        QTest::newRow("cable up") << QList<Interface>{lo, cable(kUp)} << LinkType::Ethernet;
        // This row and "cable dormant" are a pair: here the state is up but the carrier is 0,
        // there the carrier is 1 but the state is not up. Neither sign is enough by itself.
        QTest::newRow("cable up without carrier")
            << QList<Interface>{lo, cable(kUp, QStringLiteral("0"))} << LinkType::None;
        QTest::newRow("cable down, carrier unreadable")
            << QList<Interface>{lo, cable(kDown, {})} << LinkType::None;
        QTest::newRow("cable dormant")
            << QList<Interface>{cable(QStringLiteral("dormant"))} << LinkType::None;
        QTest::newRow("wireless associated") << QList<Interface>{lo, wireless(kUp)} << LinkType::Wifi;
        QTest::newRow("cable wins over wireless")
            << QList<Interface>{wireless(kUp), cable(kUp)} << LinkType::Ethernet;
        QTest::newRow("wireless up, cable unplugged")
            << QList<Interface>{cable(kDown, {}), wireless(kUp)} << LinkType::Wifi;
        QTest::newRow("mobile modem")
            << QList<Interface>{{QStringLiteral("wwan0"), Kind::Modem, kUp, QStringLiteral("1")}}
            << LinkType::Mobile;
        QTest::newRow("loopback alone is no link") << QList<Interface>{loUp} << LinkType::None;
        // With the name lo1 a comparison against "lo" would let it through; type 772 has to
        // decide.
        QTest::newRow("loopback by type under another name")
            << QList<Interface>{{QStringLiteral("lo1"), Kind::Loopback, kUp, QStringLiteral("1")}}
            << LinkType::None;
        QTest::newRow("no interfaces") << QList<Interface>{} << LinkType::None;
    }
    // Asks the same directory twice, through a constructed monitor and through the static
    // readSysfs, and both have to agree. The clock stands still throughout.
    void readsTheLinkFromSysfs()
    {
        QFETCH(QList<Interface>, interfaces);
        QFETCH(LinkType, expected);
        QTemporaryDir net;
        for (const Interface& iface : interfaces)
            writeInterface(net.path(), iface);

        ManualClock clock;
        LinuxConnectivityMonitor monitor(clock, LinuxConnectivityMonitor::Source::SysfsPolling, net.path());
        QCOMPARE(monitor.linkType(), expected);
        QCOMPARE(LinuxConnectivityMonitor::readSysfs(net.path()), expected);
    }

    void missingSysfsMeansNoLink()
    {
        ManualClock clock;
        LinuxConnectivityMonitor monitor(clock, LinuxConnectivityMonitor::Source::SysfsPolling,
                                         QStringLiteral("/nonexistent/velquor/net"));
        QCOMPARE(monitor.linkType(), LinkType::None);
    }

    void pollReportsOnlyChanges()
    {
        QTemporaryDir net;
        writeInterface(net.path(), cable(kUp));
        ManualClock clock;
        // Has to exist before the monitor, since the message about polling is expected as soon as
        // construction is over.
        LogCapture log;
        LinuxConnectivityMonitor monitor(clock, LinuxConnectivityMonitor::Source::SysfsPolling, net.path());
        QVERIFY(log.anyContains(QStringLiteral("polling")));
        // Attached after construction, so the list of signals starts empty and the first reading
        // is not part of it.
        QSignalSpy changes(&monitor, &ConnectivityMonitor::linkTypeChanged);
        const auto reported = [&changes] {
            QList<LinkType> types;
            for (const QList<QVariant>& args : std::as_const(changes))
                types.append(args.at(0).value<LinkType>());
            return types;
        };

        clock.advanceBy(10'000);
        QCOMPARE(reported(), QList<LinkType>{});

        // Unplugged: noticed at the next poll, not before, and reported once however long it lasts.
        writeInterface(net.path(), cable(kDown, {}));
        // One millisecond short of the interval the old link must still be reported. This relies
        // on the 10'000 ms above having ended on a poll; an interval that does not fit evenly
        // could bring the next poll forward.
        clock.advanceBy(LinuxConnectivityMonitor::kPollIntervalMs - 1);
        QCOMPARE(monitor.linkType(), LinkType::Ethernet);
        clock.advanceBy(1);
        QCOMPARE(monitor.linkType(), LinkType::None);
        clock.advanceBy(10'000);
        QCOMPARE(reported(), QList<LinkType>{LinkType::None});

        // The unplugged cable's directory stays, so wireless is the one usable link and the poll
        // reports Wifi. Then the cable comes back while wireless is still up, and its priority
        // gives Ethernet. The last 10'000 ms must add nothing to the three reports.
        writeInterface(net.path(), wireless(kUp));
        clock.advanceBy(LinuxConnectivityMonitor::kPollIntervalMs);
        writeInterface(net.path(), cable(kUp));
        clock.advanceBy(LinuxConnectivityMonitor::kPollIntervalMs);
        clock.advanceBy(10'000);
        QCOMPARE(reported(), (QList<LinkType>{LinkType::None, LinkType::Wifi, LinkType::Ethernet}));
        QCOMPARE(monitor.linkType(), LinkType::Ethernet);
    }

    // Reachability decides whether there is a link at all, the medium only which one. Local, Site
    // and Online count as connected, so an unknown medium under Online gives Other, while Wi-Fi
    // under Disconnected gives None.
    void mapsNetworkInformation_data()
    {
        using R = QNetworkInformation::Reachability;
        using M = QNetworkInformation::TransportMedium;
        QTest::addColumn<R>("reachability");
        QTest::addColumn<M>("medium");
        QTest::addColumn<LinkType>("expected");
        QTest::newRow("online over cable") << R::Online << M::Ethernet << LinkType::Ethernet;
        QTest::newRow("local network only over cable is still a cable link")
            << R::Local << M::Ethernet << LinkType::Ethernet;
        QTest::newRow("online over Wi-Fi") << R::Online << M::WiFi << LinkType::Wifi;
        QTest::newRow("cellular") << R::Site << M::Cellular << LinkType::Mobile;
        QTest::newRow("bluetooth tethering") << R::Online << M::Bluetooth << LinkType::Other;
        QTest::newRow("connected through an unnamed medium") << R::Online << M::Unknown << LinkType::Other;
        QTest::newRow("disconnected although a medium is named")
            << R::Disconnected << M::WiFi << LinkType::None;
        QTest::newRow("nothing known") << R::Unknown << M::Unknown << LinkType::None;
    }
    // The mapping is a static function of two values, so neither a monitor nor a running network
    // service is involved.
    void mapsNetworkInformation()
    {
        QFETCH(QNetworkInformation::Reachability, reachability);
        QFETCH(QNetworkInformation::TransportMedium, medium);
        QFETCH(LinkType, expected);
        QCOMPARE(LinuxConnectivityMonitor::fromNetworkInformation(reachability, medium), expected);
    }
};

QTEST_GUILESS_MAIN(tst_LinuxConnectivityMonitor)
#include "tst_linux_connectivity_monitor.moc"
