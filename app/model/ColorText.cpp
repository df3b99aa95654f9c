#include "model/ColorText.h"

QColor parseColorText(const QString& text, const QColor& fallback)
{
    if (text.isEmpty()) {
        return fallback;
    }
    QString digits = text;
    digits.remove(u'#');
    digits = digits.trimmed();
    if (digits.size() == 6) {
        digits.prepend(QStringLiteral("ff"));
    }
    // More than eight digits cannot be four bytes of alpha, red, green and blue.
    if (digits.isEmpty() || digits.size() > 8) {
        return fallback;
    }
    QRgb argb = 0;
    for (const QChar c : std::as_const(digits)) {
        const char16_t u = c.unicode();
        unsigned digit = 0;
        if (u >= u'0' && u <= u'9') {
            digit = u - u'0';
        } else if (u >= u'a' && u <= u'f') {
            digit = u - u'a' + 10;
        } else if (u >= u'A' && u <= u'F') {
            digit = u - u'A' + 10;
        } else {
            return fallback;
        }
        argb = (argb << 4) | digit;
    }
    return QColor::fromRgba(argb);
}
