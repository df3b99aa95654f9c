#include "LogCapture.h"
#include "foundation/PoolPoisoning.h"
#include "shell/CaughtError.h"
#include "shell/ErrorContainment.h"
#include "shell/TransientErrors.h"

#include <QTest>

namespace {

CaughtError error(const QString& typeName, const QString& text)
{
    return CaughtError{typeName, text, QString()};
}

struct Recorder {
    int poolResets = 0;
    int dialogs = 0;
    bool dialogOpen = false;
    bool hasScreen = true;
    QString lastTitle;

    ErrorContainment::Hooks hooks()
    {
        ErrorContainment::Hooks h;
        h.resetConnectionPool = [this] { ++poolResets; };
        h.isErrorDialogOpen = [this] { return dialogOpen; };
        h.hasCurrentScreen = [this] { return hasScreen; };
        h.showErrorDetails = [this](const QString& title, const QString&, const QString&) {
            ++dialogs;
            lastTitle = title;
        };
        return h;
    }
};

} // namespace

class TestErrorContainment : public QObject {
    Q_OBJECT

private slots:
    void classifiesErrors_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("transient");

        QTest::newRow("time-out error") << "TimeoutError"
                                        << "deadline passed" << true;
        QTest::newRow("socket error") << "SocketError"
                                      << "write failed" << true;
        QTest::newRow("tls error") << "TlsError"
                                   << "bad record" << true;
        QTest::newRow("tls handshake error") << "TlsHandshakeError"
                                             << "handshake" << true;
        QTest::newRow("http protocol error") << "HttpProtocolError"
                                             << "bad chunk" << true;
        QTest::newRow("request failure of the server client") << "RequestFailureError"
                                                              << "404" << true;
        QTest::newRow("image codec error") << "ImageCodecError"
                                           << "truncated" << true;
        QTest::newRow("network image load error") << "NetworkImageLoadError"
                                                  << "http 500" << true;
        QTest::newRow("qml image transfer failure")
            << "QmlError"
            << "Error transferring http://127.0.0.1/a.png - server replied: Not Found" << true;
        QTest::newRow("qml image decode failure") << "QmlError"
                                                  << "Error decoding: http://x/a.png" << true;
        QTest::newRow("text names a socket error") << "std::exception"
                                                   << "uncaught SocketError: reset" << true;
        QTest::newRow("connection reset by peer") << "std::exception"
                                                  << "read: Connection reset by peer" << true;
        QTest::newRow("software caused connection abort") << ""
                                                          << "Software caused connection abort" << true;
        QTest::newRow("connection closed before full header")
            << ""
            << "Connection closed before full header was received" << true;
        QTest::newRow("unsolicited response") << ""
                                              << "unsolicited response without request" << true;
        QTest::newRow("qt socket time-out text") << ""
                                                 << "Socket operation timed out" << true;
        QTest::newRow("qt tls handshake text") << ""
                                               << "SSL handshake failed: certificate expired" << true;
        QTest::newRow("programming error") << "std::exception"
                                           << "vector::_M_range_check" << false;
        QTest::newRow("qml type error") << "QmlError"
                                        << "TypeError: Cannot read property 'x' of null" << false;
        QTest::newRow("missing local file is not a network image")
            << "QmlError"
            << "Cannot open: qrc:/velquor/images/missing.png" << false;
        QTest::newRow("failed cast") << "std::exception"
                                     << "std::bad_cast" << false;
    }
    void classifiesErrors()
    {
        QFETCH(QString, typeName);
        QFETCH(QString, text);
        QFETCH(bool, transient);
        QCOMPARE(isTransientError(error(typeName, text)), transient);
    }

    void poolPoisoningTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("poisoned");
        QTest::newRow("unsolicited response")
            << "HttpException: unsolicited response without request" << true;
        QTest::newRow("same client warning")
            << "requests using the same HttpClient, are likely to fail" << true;
        QTest::newRow("ordinary reset") << "Connection reset by peer" << false;
    }
    void poolPoisoningTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, poisoned);
        QCOMPARE(isPoolPoisoningText(text), poisoned);
    }

    void transientToolkitErrorIsLoggedOnce()
    {
        LogCapture log;
        Recorder recorder;
        ErrorContainment containment(recorder.hooks());
        containment.handleToolkitError(
            error(QStringLiteral("QmlError"), QStringLiteral("Error transferring http://127.0.0.1/a.png")));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().startsWith(
            QStringLiteral("[UiError] Suppressed transient network/media error: Error transferring")));
        QCOMPARE(recorder.dialogs, 0);
        QCOMPARE(recorder.poolResets, 0);
    }

    void transientUncaughtErrorIsLoggedOnce()
    {
        LogCapture log;
        Recorder recorder;
        ErrorContainment containment(recorder.hooks());
        QVERIFY(
            containment.handleUncaughtError(error(QStringLiteral("SocketError"), QStringLiteral("EPIPE"))));
        QCOMPARE(log.lines(),
                 QStringList{QStringLiteral("[SystemError] Suppressed transient network error: EPIPE")});
        QCOMPARE(recorder.dialogs, 0);
    }

    void poisonedPoolIsResetOncePerOccurrence()
    {
        LogCapture log;
        Recorder recorder;
        ErrorContainment containment(recorder.hooks());
        const CaughtError poisoned = error(QString(), QStringLiteral("unsolicited response without request"));
        containment.handleUncaughtError(poisoned);
        containment.handleToolkitError(poisoned);
        QCOMPARE(recorder.poolResets, 2);
        QCOMPARE(log.lines().size(), 2);
    }

    void programmingErrorOpensOneDialog()
    {
        Recorder recorder;
        ErrorContainment containment(recorder.hooks());
        LogCapture log;
        QVERIFY(
            containment.handleUncaughtError(error(QStringLiteral("std::exception"), QStringLiteral("boom"))));
        QCOMPARE(recorder.dialogs, 1);
        QCOMPARE(recorder.lastTitle, QStringLiteral("خطأ غير متوقع في النظام"));

        containment.handleToolkitError(error(QStringLiteral("QmlError"), QStringLiteral("TypeError: x")));
        QCOMPARE(recorder.dialogs, 2);
        QCOMPARE(recorder.lastTitle, QStringLiteral("خطأ برمجي في الواجهة"));

        // While a dialog is open, or before the first screen exists, nothing more is shown.
        recorder.dialogOpen = true;
        containment.handleUncaughtError(error(QStringLiteral("std::exception"), QStringLiteral("again")));
        recorder.dialogOpen = false;
        recorder.hasScreen = false;
        containment.handleToolkitError(error(QStringLiteral("QmlError"), QStringLiteral("TypeError: y")));
        QCOMPARE(recorder.dialogs, 2);
    }

    void exceptionsAreDescribedByTheirClass()
    {
        const CaughtError socket = CaughtError::fromException(std::make_exception_ptr(SocketError("reset")));
        QCOMPARE(socket.typeName, QStringLiteral("SocketError"));
        QCOMPARE(socket.text, QStringLiteral("reset"));
        const CaughtError plain =
            CaughtError::fromException(std::make_exception_ptr(std::logic_error("bad state")));
        QVERIFY(!isTransientError(plain));
        const CaughtError unknown = CaughtError::fromException(std::make_exception_ptr(42));
        QCOMPARE(unknown.text, QStringLiteral("unknown exception"));
    }
};

QTEST_GUILESS_MAIN(TestErrorContainment)
#include "tst_error_containment.moc"
