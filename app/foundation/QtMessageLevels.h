#pragma once

#include "foundation/Log.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The level at which a message of Qt (or of a library speaking through it) is logged: its own type,
// except for known messages that tell an operator nothing, which go down to debug (still there with
// the category's debug rule, e.g. QT_LOGGING_RULES="qt.webenginecontext.debug=true").
class QtMessageLevels {
public:
    [[nodiscard]] static Log::Level levelOf(QtMsgType type, const char* category, const QString& message);
    [[nodiscard]] static Log::Level levelOfType(QtMsgType type);

    // From now on, messages of `category` (empty: any) containing `text` (empty: any) go at `level`.
    static void setLevel(const QByteArray& category, const QString& text, Log::Level level);
};
