#include "model/ColorText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A fallback no valid text gives in this test: every accepted six-digit text is opaque, and the
    // fallback is not.
    const QColor fallback = QColor::fromRgba(0x01020304);
    const QColor color = parseColorText(text, fallback);
    if (!color.isValid()) {
        std::abort();
    }

    QString digits = text;
    digits.remove(u'#');
    digits = digits.trimmed();
    if (digits.size() == 6 && color.rgba() != fallback.rgba() && color.alpha() != 255) {
        std::abort();
    }
    return 0;
}
