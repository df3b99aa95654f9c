/*
 * Derives the on-disk name of a cached file from its key, maps a response's media type to an
 * extension and gives the smallest size that counts as usable. The name depends on its arguments
 * alone, so a caller can work out where a file should lie without an index. The digest covers just
 * the key; the extension is chosen separately.
 */
#include "cache/CacheFileName.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr qint64 kMinimumImageBytes = 64;
constexpr qint64 kMinimumVideoBytes = 32768;
constexpr qsizetype kMaxExtensionLength = 12;

std::optional<QString> extensionFromUrl(const QString& key)
{
    const QUrl url(key);
    if (!url.isValid())
        return std::nullopt;
    // The path leaves out the query, so "a/Clip.MP4?v=1.2" yields ".mp4" and not ".2".
    const QString path = url.path(QUrl::FullyDecoded);
    const QString segment = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    // A segment without a dot, or ending in one such as "clip.", has no extension to offer.
    if (dot < 0 || dot == segment.size() - 1)
        return std::nullopt;
    const QString extension = segment.mid(dot).toLower();
    static const QRegularExpression pattern(QStringLiteral("^\\.[a-z0-9]+$"));
    // The length includes the dot, so at most ten characters may follow it; the pattern keeps
    // separators and other odd characters out of the file name.
    if (extension.size() >= kMaxExtensionLength || !pattern.match(extension).hasMatch())
        return std::nullopt;
    return extension;
}

} // namespace

QString cacheFileName(const QString& key, bool isImage, const std::optional<QString>& explicitExtension)
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex();
    QString extension;
    if (explicitExtension)
        extension = *explicitExtension;
    else
        extension = extensionFromUrl(key).value_or(isImage ? QStringLiteral(".img") : QStringLiteral(".mp4"));
    return QStringLiteral("media_") + QString::fromLatin1(digest) + extension;
}

std::optional<QString> extensionForMimeType(QStringView contentType)
{
    // Parameters after the semicolon are cut off before the exact, lower-case comparison with the
    // table.
    const qsizetype semicolon = contentType.indexOf(u';');
    const QString type =
        (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toString().toLower();
    static const QList<std::pair<QString, QString>> table = {
        {QStringLiteral("image/jpeg"), QStringLiteral(".jpg")},
        {QStringLiteral("image/jpg"), QStringLiteral(".jpg")},
        {QStringLiteral("image/png"), QStringLiteral(".png")},
        {QStringLiteral("image/webp"), QStringLiteral(".webp")},
        {QStringLiteral("image/gif"), QStringLiteral(".gif")},
        {QStringLiteral("image/svg+xml"), QStringLiteral(".svg")},
        {QStringLiteral("image/bmp"), QStringLiteral(".bmp")},
        {QStringLiteral("image/avif"), QStringLiteral(".avif")},
        {QStringLiteral("video/mp4"), QStringLiteral(".mp4")},
        {QStringLiteral("video/webm"), QStringLiteral(".webm")},
    };
    for (const auto& [mime, extension] : table) {
        if (type == mime)
            return extension;
    }
    return std::nullopt;
}

qint64 minimumMediaSize(bool isImage)
{
    return isImage ? kMinimumImageBytes : kMinimumVideoBytes;
}
