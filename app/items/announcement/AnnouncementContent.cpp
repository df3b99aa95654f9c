/*
 * Turns a loosely typed JSON map into the values of an announcement. fromMap starts from the
 * defaults and fills each field from custom_content, where several keys may name the same thing;
 * title and duration also look at the map itself. The helpers answer unusable input with an empty
 * optional or the given fallback, so fromMap needs no error path.
 */
#include "items/announcement/AnnouncementContent.h"

#include "model/ColorText.h"
#include "model/ValueCoercion.h"

#include <limits>

using Json = nlohmann::ordered_json;

namespace {
const QColor kDefaultBackground(15, 23, 42);
const QColor kDefaultBadge(79, 70, 229);

// The first of `keys` that `object` holds with a value other than null.
const Json* firstPresent(const Json* object, std::initializer_list<std::string_view> keys)
{
    // The order of the list is the priority. Only a missing or null value passes the turn on: with
    // "body" null the next key is tried, but an empty string under "body" still wins over a filled
    // "text".
    for (const std::string_view key : keys) {
        const Json* value = memberOf(object, key);
        if (value && !value->is_null())
            return value;
    }
    return nullptr;
}

std::optional<QString> trimmedNonEmpty(const Json* value)
{
    const std::optional<QString> text = textForm(value);
    if (!text)
        return std::nullopt;
    // A title of blanks counts as missing, so the item's own title, and after it the default, gets
    // its turn.
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
} // namespace

AnnouncementContent::AnnouncementContent()
    : m_title(QStringLiteral("إعلان رسمي"))
    , m_durationSeconds(kDefaultDurationSeconds)
    , m_backgroundColor(kDefaultBackground)
    , m_textColor(Qt::white)
    , m_badgeText(QStringLiteral("إعلان وتنبيه"))
    , m_badgeColor(kDefaultBadge)
    , m_iconName(QStringLiteral("campaign"))
{
}

QColor announcementColor(const Json* value, const QColor& fallback)
{
    std::optional<QString> text = textForm(value);
    if (!text)
        return fallback;
    QString digits = text->trimmed();
    // Both removals act on the whole text, not just its start: "#0xFF8800" becomes "FF8800", and a
    // lone "#" becomes empty and gives the fallback.
    digits.remove(u'#');
    digits.remove(QStringLiteral("0x"), Qt::CaseInsensitive);
    if (digits.isEmpty())
        return fallback;
    return parseColorText(digits, fallback);
}

std::optional<int> announcementDurationSeconds(const Json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    std::optional<qint64> seconds = strictInteger(*value);
    if (!seconds) {
        if (const std::optional<QString> text = textForm(value))
            seconds = parseIntegerText(*text);
    }
    // Zero and negative values are treated like unreadable ones, so fromMap uses its default of 15
    // s for them.
    if (!seconds || *seconds < 1)
        return std::nullopt;
    // Longer than any timer runs; such a card simply stays.
    constexpr qint64 maxSeconds = std::numeric_limits<int>::max() / 1000;
    // The cap keeps the card's later multiplication by 1000 within int: 2147483 * 1000 is
    // 2147483000, just below the limit of 2147483647. It is applied before the cast, which would
    // otherwise narrow a larger value.
    return static_cast<int>(std::min(*seconds, maxSeconds));
}

AnnouncementContent AnnouncementContent::fromMap(const Json& map)
{
    AnnouncementContent content;
    const Json* source = asObject(&map);
    const Json* cc = objectMember(source, "custom_content");

    if (auto title = trimmedNonEmpty(memberOf(cc, "title")))
        content.m_title = *title;
    else if (auto itemTitle = trimmedNonEmpty(memberOf(source, "title")))
        content.m_title = *itemTitle;

    content.m_body = textForm(firstPresent(cc, {"body", "content", "message", "text"})).value_or(QString());

    // The map's own duration wins whenever it is there, also when it is unusable: a playlist item's
    // duration is never overridden by its custom content.
    const Json* mapDuration = memberOf(source, "duration");
    // A map duration of 0 beside a custom duration of 30 therefore gives 15, not 30; only a
    // missing or null one lets the custom value count.
    const Json* duration = mapDuration && !mapDuration->is_null() ? mapDuration : memberOf(cc, "duration");
    content.m_durationSeconds = announcementDurationSeconds(duration).value_or(kDefaultDurationSeconds);

    content.m_backgroundColor =
        announcementColor(firstPresent(cc, {"background_color", "bgColor"}), kDefaultBackground);
    content.m_textColor = announcementColor(firstPresent(cc, {"text_color", "color"}), QColor(Qt::white));
    // Unlike the title, this text is neither trimmed nor checked for being blank.
    if (auto badge = textForm(firstPresent(cc, {"badge_text", "badge"})))
        content.m_badgeText = *badge;
    content.m_badgeColor = announcementColor(memberOf(cc, "badge_color"), kDefaultBadge);
    // Stored as written; AnnouncementIcon::fromName trims and lowers it when the card asks for its
    // icon key.
    if (auto icon = textForm(firstPresent(cc, {"icon", "icon_type"})))
        content.m_iconName = *icon;
    return content;
}
