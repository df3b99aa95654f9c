// Input: the server base URL on the first line, the media reference after it.
#include "model/MediaUrl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// std::abort() ends the run with SIGABRT, which libFuzzer records as a crash together with the
// input; unlike assert() it still works under NDEBUG.
void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype newline = text.indexOf(u'\n');
    const QString base = newline < 0 ? QString() : text.left(newline);
    const QString reference = newline < 0 ? text : text.mid(newline + 1);

    const QString resolved = resolveMediaUrl(reference, base);
    const QString trimmed = reference.trimmed();
    check(resolved.isEmpty() == trimmed.isEmpty());
    if (trimmed.startsWith(u"data:") || trimmed.startsWith(u"file://")) {
        // These two kinds must come back as given, apart from trimming, so spaces inside them are
        // allowed.
        check(resolved == trimmed);
    } else if (!base.contains(u' ')) {
        check(!resolved.contains(u' '));
    }

    for (const QString& url : {reference, resolved}) {
        const QString extension = urlExtension(url);
        // A lone "." fails here: an extension is either empty or a dot with something after it.
        check(extension.isEmpty() || (extension.startsWith(u'.') && extension.size() > 1));
        (void)isImageUrl(url);
    }
    return 0;
}
