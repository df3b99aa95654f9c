#include "foundation/UrlForLog.h"

#include <QRegularExpression>
#include <QUrl>

QString urlForLog(const QString& url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty())
        return url;
    if (parsed.userInfo().isEmpty() && !parsed.hasQuery() && !parsed.hasFragment())
        return url; // nothing to hide: the text stays exactly as it was
    return parsed.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString urlsForLog(const QString& text)
{
    // An address runs up to white space or a character that closes the text around it; punctuation at
    // its end belongs to the sentence ("failed for <url>: ...").
    static const QRegularExpression address(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://[^\s"'<>()]+)"));
    if (!text.contains(u"://"))
        return text;
    QString result;
    qsizetype last = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString found = match.captured();
        qsizetype end = match.capturedEnd();
        while (!found.isEmpty() && QStringView(u".,:;").contains(found.back())) {
            found.chop(1);
            --end;
        }
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += urlForLog(found);
        last = end;
    }
    result += QStringView(text).mid(last);
    return result;
}
