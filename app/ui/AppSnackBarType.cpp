/*
 * Maps each message kind to its icon name and three colours, in one switch without shared state.
 */
#include "ui/AppSnackBarType.h"

AppSnackBarType::Look AppSnackBarType::look(Value type)
{
    // Info and a value outside the enum both reach the last return.
    switch (type) {
    case Success:
        return {QStringLiteral("check"), QColor(0x34D399), QColor(0x10B981), QColor(0x062E24)};
    case Error:
        return {QStringLiteral("error"), QColor(0xF87171), QColor(0xEF4444), QColor(0x3B0D14)};
    case Warning:
        return {QStringLiteral("warning"), QColor(0xFBBF24), QColor(0xF59E0B), QColor(0x3A2406)};
    case Info:
        break;
    }
    return {QStringLiteral("info"), QColor(0x38BDF8), QColor(0x00E5FF), QColor(0x0A1E36)};
}
