#pragma once

#include <QColor>
#include <QString>

// Colour text from the server: six hexadecimal digits (with or without "#") are an opaque colour, eight
// carry their alpha in the first two, and shorter texts are read as the number they spell (three digits
// give a fully transparent colour). Anything that is not 1 to 8 hexadecimal digits gives the fallback.
[[nodiscard]] QColor parseColorText(const QString& text, const QColor& fallback);
