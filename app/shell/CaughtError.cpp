#include "shell/CaughtError.h"

CaughtError CaughtError::fromException(std::exception_ptr error)
{
    CaughtError caught;
    try {
        std::rethrow_exception(error);
    } catch (const PlayerError& e) {
        caught.typeName = QString::fromLatin1(e.typeName());
        caught.text = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        caught.typeName = QStringLiteral("std::exception");
        caught.text = QString::fromUtf8(e.what());
    } catch (...) {
        caught.text = QStringLiteral("unknown exception");
    }
    return caught;
}
