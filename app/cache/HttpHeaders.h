#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

// Request headers in the order they are sent; a later entry of the same name replaces an earlier one.
using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;
