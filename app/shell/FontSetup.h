#pragma once

#include <QStringList>

// Registers the shipped "Cairo" font files and makes the family the default of the application. Fonts
// are never fetched at run time: a display without a network still draws its Arabic text correctly.
class FontSetup {
public:
    static constexpr auto kFamily = "Cairo";

    // Returns the families that were registered; empty when no font file could be loaded.
    static QStringList installBundledFonts();
};
