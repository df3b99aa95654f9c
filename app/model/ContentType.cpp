#include "model/ContentType.h"

#include "model/MediaUrl.h"
#include "model/ValueCoercion.h"

#include <QStringList>
#include <optional>

using Json = nlohmann::ordered_json;

namespace {

// Type words that name something other than a picture, whatever the URL looks like. "url" and "web" are
// not among them on purpose: those items are pictures when their address is one.
bool isNonImageTypeWord(const QString& lowerType)
{
    static const QStringList words{
        QStringLiteral("split_screen"), QStringLiteral("split"),        QStringLiteral("multi_video"),
        QStringLiteral("text"),         QStringLiteral("announcement"), QStringLiteral("notice"),
        QStringLiteral("message"),      QStringLiteral("website"),      QStringLiteral("webpage"),
        QStringLiteral("html"),         QStringLiteral("app"),          QStringLiteral("live"),
        QStringLiteral("youtube"),      QStringLiteral("iframe")};
    return words.contains(lowerType);
}

std::optional<QString> firstText(std::initializer_list<const Json*> values)
{
    for (const Json* value : values) {
        if (auto text = textForm(value)) {
            return text;
        }
    }
    return std::nullopt;
}

bool decidesImage(const Json* item, const QString& type, const QString& url)
{
    const Json* media = objectMember(item, "media");
    const Json* custom = objectMember(item, "custom_content");

    if (isImageWord(type)) {
        return true;
    }
    const std::optional<QString> mime =
        firstText({memberOf(item, "mime_type"), memberOf(item, "mimeType"), memberOf(media, "mime_type"),
                   memberOf(media, "mimeType"), memberOf(custom, "mime_type")});
    if (mime) {
        const QString lowerMime = mime->trimmed().toLower();
        if (lowerMime.startsWith(u"image/")) {
            return true;
        }
        if (lowerMime.startsWith(u"video/")) {
            return false;
        }
    }
    if (isTruthy(memberOf(media, "is_image")) || isTruthy(memberOf(item, "is_image"))) {
        return true;
    }
    if (const auto mediaType = textForm(memberOf(media, "type")); mediaType && isImageWord(*mediaType)) {
        return true;
    }
    if (isNonImageTypeWord(type.toLower())) {
        return false;
    }
    return isImageUrl(url);
}

} // namespace

bool isImageWord(QStringView text)
{
    const QString word = text.trimmed().toString().toLower();
    return word == u"image" || word == u"photo" || word == u"img" || word == u"picture" ||
           word == u"banner" || word.startsWith(u"image/");
}

QString normalisedType(const Json& object, const QString& url)
{
    const Json* item = asObject(&object);
    const QString type = firstText({memberOf(item, "type"), memberOf(objectMember(item, "media"), "type")})
                             .value_or(QString())
                             .trimmed();
    if (decidesImage(item, type, url)) {
        return QStringLiteral("image");
    }
    return type.isEmpty() ? QStringLiteral("video") : type.toLower();
}
