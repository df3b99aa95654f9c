#include "screens/ErrorDetails.h"

ErrorDetails ErrorDetails::from(const std::optional<RequestFailure>& failure, const QString& text)
{
    if (failure)
        return ErrorDetails(*failure);
    return ErrorDetails(text);
}

bool ErrorDetails::isEmpty() const
{
    if (std::holds_alternative<std::monostate>(m_value))
        return true;
    const QString* text = std::get_if<QString>(&m_value);
    return text && text->isEmpty();
}

QString ErrorDetails::technicalText() const
{
    if (isEmpty())
        return QStringLiteral("لا توجد تفاصيل فنية إضافية.");
    if (const QString* text = std::get_if<QString>(&m_value))
        return *text;

    const RequestFailure& f = std::get<RequestFailure>(m_value);
    QString lines;
    lines += QStringLiteral("Error Type: ") + requestFailureKindName(f.kind) + u'\n';
    lines += QStringLiteral("URL: ") + f.url.toDisplayString() + u'\n';
    lines += QStringLiteral("Method: ") + f.method + u'\n';
    lines += QStringLiteral("Status Code: ") +
             (f.response ? QString::number(f.response->statusCode) : QStringLiteral("No Response")) + u'\n';
    if (!f.message.isEmpty())
        lines += QStringLiteral("Message: ") + f.message + u'\n';
    if (f.response && f.response->hasBody()) {
        QString data = f.response->bodyText();
        if (data.size() > kMaxResponseDataChars)
            data = data.left(kMaxResponseDataChars) + QStringLiteral("…");
        lines += QStringLiteral("Response Data: ") + data + u'\n';
    }
    return lines;
}
