#include "foundation/UrlOrigin.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The one test of whether a secret may go to an address: the cache's headers and both redirect
// followers ask it.
class TestUrlOrigin : public QObject {
    Q_OBJECT

private slots:
    void isSameOrigin_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");

        QTest::newRow("same address")
            << u"http://127.0.0.1:8080/a"_s << u"http://127.0.0.1:8080/b?x=1"_s << true;
        QTest::newRow("host case does not matter")
            << u"https://Signage.Test/a"_s << u"https://signage.test/b"_s << true;
        QTest::newRow("written default port equals none")
            << u"https://signage.test:443/a"_s << u"https://signage.test/b"_s << true;
        QTest::newRow("http default port")
            << u"http://signage.test/a"_s << u"http://signage.test:80/b"_s << true;
        QTest::newRow("other port") << u"http://127.0.0.1:8080/a"_s << u"http://127.0.0.1:8081/a"_s << false;
        QTest::newRow("port against the default")
            << u"https://signage.test/a"_s << u"https://signage.test:8443/a"_s << false;
        QTest::newRow("other host") << u"http://127.0.0.1:8080/a"_s << u"http://127.0.0.2:8080/a"_s << false;
        QTest::newRow("other scheme, same host and port")
            << u"https://signage.test:8080/a"_s << u"http://signage.test:8080/a"_s << false;
        QTest::newRow("https and http on their defaults")
            << u"https://signage.test/a"_s << u"http://signage.test/a"_s << false;
        QTest::newRow("no host") << u"file:///a"_s << u"file:///a"_s << false;
        QTest::newRow("relative") << u"/media/a.png"_s << u"/media/a.png"_s << false;
        QTest::newRow("empty") << QString() << QString() << false;
    }

    void isSameOrigin()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(::isSameOrigin(QUrl(a), QUrl(b)), same);
        QCOMPARE(::isSameOrigin(QUrl(b), QUrl(a)), same);
    }
};

QTEST_GUILESS_MAIN(TestUrlOrigin)
#include "tst_url_origin.moc"
