/*
 * Turns a server reply into JSON or text: decodeJson screens nesting depth before parsing, and
 * bodyText writes the decoded value or falls back to the raw bytes.
 */
#include "server/ApiResponse.h"

namespace {

// Counts bracket nesting outside strings; the parser itself is iterative, but dump() is not.
bool nestingWithin(QByteArrayView bytes, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            // The character after a backslash is skipped, so \" does not end the string and
            // brackets inside it stay uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // Says nothing about balance or syntax; the parser judges those.
    return true;
}

} // namespace

QString ApiResponse::bodyText() const
{
    if (body)
        return QString::fromStdString(
            body->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    return QString::fromUtf8(rawBody);
}

std::optional<nlohmann::ordered_json> ApiResponse::decodeJson(QByteArrayView bytes)
{
    if (bytes.trimmed().isEmpty() || !nestingWithin(bytes, kMaxJsonDepth))
        return std::nullopt;
    // With exceptions off, a syntax error comes back as a discarded value.
    auto value = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}
