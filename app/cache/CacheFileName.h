#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Naming rules of the files in the media cache directory.

// "media_" + the MD5 of the key's UTF-8 bytes in lower-case hex + an extension: `explicitExtension`
// when given, else a short lower-case extension from the URL's last path segment, else ".img" for
// pictures and ".mp4" for everything else.
[[nodiscard]] QString cacheFileName(const QString& key, bool isImage,
                                    const std::optional<QString>& explicitExtension = std::nullopt);

// The extension stored for a response's Content-Type ("image/png; q=1" gives ".png"); nothing for a
// missing or unknown type.
[[nodiscard]] std::optional<QString> extensionForMimeType(QStringView contentType);

// Below this many bytes a file is not usable: a few bytes can be a picture, but a video that small is an
// error page or a playlist stub.
[[nodiscard]] qint64 minimumMediaSize(bool isImage);
