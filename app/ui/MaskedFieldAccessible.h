#pragma once

#include <QAccessibleObject>
#include <QPointer>

class QQuickItem;

// How a screen reader meets a field with hidden input (the settings PIN): named by its label (the
// field's `label` property) and valued by one "●" per character typed. A field takes part by declaring
// `secretInput: true`. Qt 6.4 blanks the name of such a
// field, so it would have no name, and hands out the typed text as its value, which would put the PIN
// on the accessibility bus for any program on the session to read.
class MaskedFieldAccessible : public QAccessibleObject {
public:
    explicit MaskedFieldAccessible(QQuickItem* field);

    // Makes every such field of the process read this way; call before the first window.
    static void install();

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] QWindow* window() const override;
    [[nodiscard]] QAccessibleInterface* parent() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QString text(QAccessible::Text type) const override;
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QAccessible::State state() const override;

private:
    [[nodiscard]] QQuickItem* field() const;

    QPointer<QQuickItem> m_field;
};
