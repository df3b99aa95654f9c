#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class QQuickItem;
class QQuickWindow;

// What a screen reader finds in a window, against what the window shows: Qt's accessibility interfaces
// walked in process from the window down, as the AT-SPI bridge walks them onto the bus.
class AccessibilityReading {
public:
    // One entry of the window's accessibility tree.
    struct Node {
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        QString value;
        QString description;
        bool visible = false;
        QObject* object = nullptr;
    };

    // The whole tree of `window`; the shown items are those below `shownFrom` (the whole window when
    // null), so a test can ask about one part of the screen.
    explicit AccessibilityReading(QQuickWindow* window, QQuickItem* shownFrom = nullptr);

    [[nodiscard]] const Node* byObject(const QObject* object) const;
    [[nodiscard]] bool hasVisible(QAccessible::Role role, const QString& name) const;
    [[nodiscard]] bool hasVisibleName(const QString& name) const;
    // Every text shown that no visible entry of the tree reads out.
    [[nodiscard]] QStringList unreadTexts() const;
    // Shown fields and buttons whose entry is missing, has the wrong role or no name.
    [[nodiscard]] QStringList unnamedControls() const;
    [[nodiscard]] QStringList fieldNames() const;

    QList<Node> nodes;
    QList<QQuickItem*> shown;
};
