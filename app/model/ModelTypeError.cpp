/*
 * Builds the exception text from both arguments, for example "clock.enabled must be a boolean".
 */
#include "model/ModelTypeError.h"

ModelTypeError::ModelTypeError(const QString& memberPath, const QString& expected)
    : std::runtime_error(QStringLiteral("%1 must be %2").arg(memberPath, expected).toStdString())
    , m_memberPath(memberPath)
{
}
