#include "model/MediaUrl.h"

#include "model/ValueCoercion.h"

#include <QUrl>
#include <algorithm>
#include <array>
#include <string_view>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

QString extensionOf(const QString& url);

bool isDevelopmentHost(const QString& host)
{
    return host == u"localhost" || host == u"127.0.0.1" || host == u"0.0.0.0" || host == u"10.0.2.2";
}

bool isStoragePath(const QString& path)
{
    return path.startsWith(u"/media/") || path.startsWith(u"/storage/") || path.startsWith(u"/uploads/");
}

// The server's own address for a reference that points at a development host or a storage path.
QString rebaseOnServer(const QUrl& reference, const QUrl& server)
{
    // Every part is copied in its encoded form, so escapes such as %20 are not encoded twice.
    QUrl rebuilt;
    rebuilt.setScheme(server.scheme());
    rebuilt.setUserInfo(reference.userInfo(QUrl::FullyEncoded), QUrl::TolerantMode);
    rebuilt.setHost(server.host(QUrl::FullyEncoded), QUrl::TolerantMode);
    if (server.port() != -1) {
        rebuilt.setPort(server.port());
    }
    rebuilt.setPath(reference.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    if (reference.hasQuery()) {
        rebuilt.setQuery(reference.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    }
    if (reference.hasFragment()) {
        rebuilt.setFragment(reference.fragment(QUrl::FullyEncoded), QUrl::TolerantMode);
    }
    return rebuilt.isValid() ? rebuilt.toString(QUrl::FullyEncoded) : QString();
}

std::optional<QString> usableReference(const Json* value)
{
    std::optional<QString> text = textForm(value);
    if (!text) {
        return std::nullopt;
    }
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty() || trimmed.compare(u"null", Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    return trimmed;
}

} // namespace

QString resolveMediaUrl(const QString& reference, const QString& base)
{
    QString ref = reference.trimmed();
    if (ref.isEmpty()) {
        return {};
    }
    if (ref.startsWith(u"data:") || ref.startsWith(u"file://")) {
        return ref;
    }
    ref.replace(u' ', u"%20"_s);

    // Every item of a configuration resolves against the same base: it is read once, not per item.
    thread_local QString lastBase;
    thread_local QString root;
    thread_local QUrl server;
    if (base != lastBase || root.isNull()) {
        lastBase = base;
        root = base.trimmed();
        while (root.endsWith(u'/')) {
            root.chop(1);
        }
        server = QUrl(root);
    }
    const bool serverHasScheme = server.isValid() && !server.scheme().isEmpty();

    if (ref.startsWith(u"//") && serverHasScheme) {
        ref = server.scheme() + u':' + ref;
    }
    if (ref.startsWith(u'/')) {
        return root + ref;
    }
    const QUrl parsed(ref);
    if (!parsed.isValid()) {
        return ref;
    }
    if (parsed.scheme().isEmpty()) {
        return root + u'/' + ref;
    }
    // Rebuilding needs a host to point at; a base without one (none configured yet) leaves the reference.
    const bool serverUsable = serverHasScheme && !server.host().isEmpty();
    if (serverUsable &&
        (isDevelopmentHost(parsed.host()) || isStoragePath(parsed.path(QUrl::FullyEncoded)))) {
        const QString rebased = rebaseOnServer(parsed, server);
        if (!rebased.isEmpty()) {
            return rebased;
        }
    }
    return ref;
}

QString urlExtension(const QString& url)
{
    // The type and the content kind of an item both ask about its URL: it is parsed once.
    thread_local QString lastUrl;
    thread_local QString lastExtension;
    if (!lastUrl.isNull() && url == lastUrl) {
        return lastExtension;
    }
    lastUrl = url;
    lastExtension = extensionOf(url);
    return lastExtension;
}

namespace {

QString extensionOf(const QString& url)
{
    const QString trimmed = url.trimmed();
    QString path;
    const QUrl parsed(trimmed);
    if (parsed.isValid() && !parsed.path(QUrl::FullyEncoded).isEmpty()) {
        path = parsed.path(QUrl::FullyEncoded);
    } else {
        path = trimmed.left(trimmed.indexOf(u'?'));
        path = path.left(path.indexOf(u'#'));
    }
    path = path.toLower();
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1) {
        return {};
    }
    return name.mid(dot);
}

} // namespace

bool isImageUrl(const QString& url)
{
    if (url.isEmpty()) {
        return false;
    }
    if (url.toLower().startsWith(u"data:image/")) {
        return true;
    }
    static const std::array<QString, 8> extensions{u".jpg"_s, u".jpeg"_s, u".png"_s, u".webp"_s,
                                                   u".gif"_s, u".bmp"_s,  u".svg"_s, u".avif"_s};
    const QString extension = urlExtension(url);
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

std::optional<QString> optionalMediaUrl(const Json* value, const QString& base)
{
    const std::optional<QString> reference = usableReference(value);
    return reference ? std::optional<QString>(resolveMediaUrl(*reference, base)) : std::nullopt;
}

std::optional<QString> mediaReferenceOf(const Json& object)
{
    static constexpr std::array<std::string_view, 5> ownKeys{"url", "file_url", "image_url", "src", "path"};
    static constexpr std::array<std::string_view, 3> customKeys{"url", "image_url", "file_url"};

    const Json* self = asObject(&object);
    for (const auto key : ownKeys) {
        if (auto reference = usableReference(memberOf(self, key))) {
            return reference;
        }
    }
    const Json* media = objectMember(self, "media");
    for (const auto key : ownKeys) {
        if (auto reference = usableReference(memberOf(media, key))) {
            return reference;
        }
    }
    const Json* custom = objectMember(self, "custom_content");
    for (const auto key : customKeys) {
        if (auto reference = usableReference(memberOf(custom, key))) {
            return reference;
        }
    }
    return std::nullopt;
}

QString mediaUrlOf(const Json& object, const QString& base)
{
    const std::optional<QString> reference = mediaReferenceOf(object);
    return reference ? resolveMediaUrl(*reference, base) : QString();
}
