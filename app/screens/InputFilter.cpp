/*
 * Turns the raw edit of a text field into text that obeys the field's rules, with a matching
 * cursor. The filter holds rules but no field state: the caller passes in the previous text and
 * keeps the result. The two ready-made filters are built on first use and shared.
 */
#include "screens/InputFilter.h"

#include <algorithm>

InputFilter::InputFilter(bool upperCase, CharacterTest allowed, int maxLength)
    : m_upperCase(upperCase)
    , m_allowed(std::move(allowed))
    , m_maxLength(maxLength)
{
}

const InputFilter& InputFilter::pairingCode()
{
    static const InputFilter filter(
        true,
        [](QChar c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                   c == u'-';
        },
        10);
    return filter;
}

const InputFilter& InputFilter::pin()
{
    // Digits of other scripts, such as Arabic-Indic ones, are dropped, not converted.
    static const InputFilter filter(
        false, [](QChar c) { return c >= u'0' && c <= u'9'; }, 4);
    return filter;
}

FilteredEdit InputFilter::apply(const QString& previous, const QString& edited, int cursor) const
{
    FilteredEdit result;
    int position = std::clamp(cursor, 0, static_cast<int>(edited.size()));

    // Upper-casing character by character keeps every position where it was, so the cursor stays.
    QString text = edited;
    if (m_upperCase) {
        for (QChar& c : text) {
            // Some characters grow when upper-cased, as "ß" becomes "SS"; they stay as they are
            // here.
            const QString upper = QString(c).toUpper();
            if (upper.size() == 1)
                c = upper.front();
        }
    }

    QString kept;
    kept.reserve(text.size());
    int keptPosition = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (!m_allowed(text.at(i)))
            continue;
        kept.append(text.at(i));
        // Only kept characters before the cursor count: for a PIN, "1a2" with the cursor at 2
        // gives "12" with the cursor at 1.
        if (i < position)
            ++keptPosition;
    }

    if (kept.size() <= m_maxLength) {
        result.text = kept;
        result.cursor = keptPosition;
        return result;
    }
    if (previous.size() >= m_maxLength) {
        // Full already: the edit is refused; the cursor goes back to where the insertion began.
        const int inserted = static_cast<int>(edited.size() - previous.size());
        result.text = previous;
        // With "1234" held and 9 typed after the 2, `edited` is "12934" and the cursor 3; one
        // character was inserted, so it returns to 2.
        result.cursor = std::clamp(position - std::max(0, inserted), 0, static_cast<int>(previous.size()));
        return result;
    }
    result.text = kept.left(m_maxLength);
    result.cursor = std::min(keptPosition, m_maxLength);
    return result;
}
