#pragma once

#include "screens/FilteredEdit.h"

#include <QString>
#include <functional>

// The input filters of a text field, applied to every edit (typing and pasting) in this order: optional
// upper-casing that keeps the cursor, dropping every character that is not allowed, and the length
// limit. An edit that would grow a full field past its limit is refused and the field keeps its text.
class InputFilter {
public:
    using CharacterTest = std::function<bool(QChar)>;

    InputFilter(bool upperCase, CharacterTest allowed, int maxLength);

    // The pairing code: upper case; A-Z, a-z, 0-9 and "-"; at most 10 characters.
    [[nodiscard]] static const InputFilter& pairingCode();
    // A settings PIN: ASCII digits only; at most 4 characters.
    [[nodiscard]] static const InputFilter& pin();

    // `edited` is the field's text after the user's edit with the cursor at `cursor`; `previous` is
    // what the field held before it.
    [[nodiscard]] FilteredEdit apply(const QString& previous, const QString& edited, int cursor) const;

    [[nodiscard]] int maxLength() const { return m_maxLength; }

private:
    bool m_upperCase;
    CharacterTest m_allowed;
    int m_maxLength;
};
