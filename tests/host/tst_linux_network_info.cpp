/*
 * Tests how LinuxNetworkInfo picks the IPv4 address of the wireless link from a list of
 * interfaces. The table rows pass hand-made interfaces and a list of names to chooseWifiIpv4, the
 * names standing for what sysfs marks as wireless, so the choice is checked without real hardware.
 * One last test asks the actual machine and accepts whatever valid answer it gives.
 */
#include "adapters/LinuxNetworkInfo.h"

#include <QSet>
#include <QTest>

namespace {

using Interface = LinuxNetworkInfo::Interface;

// Both wireless and loopback default to false, so a card built without them counts as wireless
// only if its name is in the row's sysfsWireless list.
Interface iface(const QString& name, bool up, bool running, QStringList addresses, bool wifiType = false,
                bool loopback = false)
{
    Interface entry;
    entry.name = name;
    entry.up = up;
    entry.running = running;
    entry.wifiType = wifiType;
    entry.loopback = loopback;
    // Keeps the order of the addresses, which matters to rows that put an IPv6 address first.
    for (const QString& address : addresses)
        entry.addresses.append(QHostAddress(address));
    return entry;
}

} // namespace

// Needed for the interface list to serve as a test table column; the macro has to be used at
// global scope.
Q_DECLARE_METATYPE(QList<LinuxNetworkInfo::Interface>)

class tst_LinuxNetworkInfo : public QObject {
    Q_OBJECT

private slots:
    void choosesTheWirelessAddress_data()
    {
        QTest::addColumn<QList<Interface>>("interfaces");
        QTest::addColumn<QStringList>("sysfsWireless");
        QTest::addColumn<QString>("expected");

        const Interface lo =
            iface(QStringLiteral("lo"), true, true, {QStringLiteral("127.0.0.1")}, false, true);
        const Interface cable = iface(QStringLiteral("enp3s0"), true, true, {QStringLiteral("192.168.1.20")});
        // The link-local IPv6 address comes first on purpose: taking the first address would give
        // fe80::1 instead of 192.168.1.31.
        const Interface wlan = iface(QStringLiteral("wlp2s0"), true, true,
                                     {QStringLiteral("fe80::1"), QStringLiteral("192.168.1.31")});

        QTest::newRow("wireless known by its sysfs mark, IPv6 before IPv4 skipped")
            << QList<Interface>{lo, cable, wlan} << QStringList{QStringLiteral("wlp2s0")}
            << QStringLiteral("192.168.1.31");
        // The list of names is empty here, so the type flag must suffice. Together with the row
        // above it shows that either sign makes a card wireless.
        QTest::newRow("wireless known by Qt's type alone")
            << QList<Interface>{cable, iface(QStringLiteral("wlan0"), true, true,
                                             {QStringLiteral("10.0.0.5")}, true)}
            << QStringList{} << QStringLiteral("10.0.0.5");
        QTest::newRow("cable only gives empty") << QList<Interface>{lo, cable} << QStringList{} << QString();
        QTest::newRow("wireless that is down is skipped")
            << QList<Interface>{iface(QStringLiteral("wlp2s0"), false, false,
                                      {QStringLiteral("192.168.1.31")}),
                                cable}
            << QStringList{QStringLiteral("wlp2s0")} << QString();
        // Up and running are separate conditions: this card is switched on and still has an
        // address, but without running it has no link to use.
        QTest::newRow("wireless up but not associated is skipped")
            << QList<Interface>{iface(QStringLiteral("wlp2s0"), true, false,
                                      {QStringLiteral("192.168.1.31")})}
            << QStringList{QStringLiteral("wlp2s0")} << QString();
        // A wireless card without IPv4 does not end the search; wlan0 is passed over and wlan1
        // supplies 172.16.0.9.
        QTest::newRow("wireless with IPv6 only, then a second card with IPv4")
            << QList<Interface>{iface(QStringLiteral("wlan0"), true, true, {QStringLiteral("2001:db8::7")}),
                                iface(QStringLiteral("wlan1"), true, true, {QStringLiteral("172.16.0.9")})}
            << QStringList{QStringLiteral("wlan0"), QStringLiteral("wlan1")} << QStringLiteral("172.16.0.9");
        QTest::newRow("the first of two associated cards wins")
            << QList<Interface>{iface(QStringLiteral("wlan0"), true, true, {QStringLiteral("10.1.1.1")}),
                                iface(QStringLiteral("wlan1"), true, true, {QStringLiteral("10.2.2.2")})}
            << QStringList{QStringLiteral("wlan0"), QStringLiteral("wlan1")} << QStringLiteral("10.1.1.1");
        QTest::newRow("loopback never counts, even if marked")
            << QList<Interface>{lo} << QStringList{QStringLiteral("lo")} << QString();
        QTest::newRow("no interfaces at all") << QList<Interface>{} << QStringList{} << QString();
    }
    void choosesTheWirelessAddress()
    {
        QFETCH(QList<Interface>, interfaces);
        QFETCH(QStringList, sysfsWireless);
        QFETCH(QString, expected);
        // The lambda below answers from this set in place of a look into sysfs, which keeps the
        // choice independent of the machine's cards.
        const QSet<QString> wireless(sysfsWireless.cbegin(), sysfsWireless.cend());
        QCOMPARE(LinuxNetworkInfo::chooseWifiIpv4(
                     interfaces, [&](const QString& name) { return wireless.contains(name); }),
                 expected);
    }

    void thisMachineAnswers()
    {
        // Every machine has at least its loopback, so the query itself succeeds; the address depends on
        // the machine and may well be empty.
        const std::optional<QString> address = LinuxNetworkInfo().wifiIpv4Address();
        // An empty string means that there is no wireless address, a missing value that the query
        // itself gave no answer. Only the former is acceptable, and this check must come before
        // address is dereferenced.
        QVERIFY(address.has_value());
        QVERIFY(address->isEmpty() || QHostAddress(*address).protocol() == QAbstractSocket::IPv4Protocol);
    }
};

QTEST_GUILESS_MAIN(tst_LinuxNetworkInfo)
#include "tst_linux_network_info.moc"
