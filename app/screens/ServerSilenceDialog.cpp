#include "screens/ServerSilenceDialog.h"

ServerSilenceDialog::ServerSilenceDialog(std::optional<QString> message, QObject* parent)
    : Dialog(parent)
    , m_message(std::move(message))
{
}

QString ServerSilenceDialog::title() const
{
    return QStringLiteral("إعادة التهيئة والبدء من جديد");
}

QString ServerSilenceDialog::explanation()
{
    return QStringLiteral("• عند اختيار البدء من جديد: سيقوم التطبيق بتنظيف ذاكرة الكاش، وحذف التوكن القديم، "
                          "والانتقال لتحديث رابط السيرفر وإعادة إدخال رمز الاقتران.") +
           u'\n' +
           QStringLiteral("• إذا لم يتم اختيار البدء من جديد: لن يحدث أي تغيير للتطبيق والنظام وسيبقى في وضع "
                          "الانتظار.");
}
