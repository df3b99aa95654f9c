#include "AccessibilityReading.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>

namespace {

void collect(QAccessibleInterface* node, QList<AccessibilityReading::Node>& into, int depth = 0)
{
    if (!node || !node->isValid() || depth > 64)
        return;
    into.append({node->role(), node->text(QAccessible::Name).trimmed(), node->text(QAccessible::Value),
                 node->text(QAccessible::Description), !node->state().invisible, node->object()});
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), into, depth + 1);
}

double effectiveOpacity(const QQuickItem* item)
{
    double opacity = 1.0;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

bool insideTextField(const QQuickItem* item)
{
    for (item = item->parentItem(); item; item = item->parentItem()) {
        if (item->inherits("QQuickTextInput"))
            return true;
    }
    return false;
}

// Every item shown from `item` down, popups included.
void shownItems(QQuickItem* item, QList<QQuickItem*>& into)
{
    if (!item->isVisible() || effectiveOpacity(item) < 0.01)
        return;
    into.append(item);
    for (QQuickItem* child : item->childItems())
        shownItems(child, into);
}

QString roleName(QAccessible::Role role)
{
    return QString::number(int(role), 16);
}

} // namespace

AccessibilityReading::AccessibilityReading(QQuickWindow* window, QQuickItem* shownFrom)
{
    // As when a screen reader is running: the controls take their roles.
    QAccessible::setActive(true);
    collect(QAccessible::queryAccessibleInterface(window), nodes);
    QQuickItem* root = shownFrom;
    if (!root) {
        root = window->contentItem();
        while (root->parentItem())
            root = root->parentItem();
    }
    shownItems(root, shown);
}

const AccessibilityReading::Node* AccessibilityReading::byObject(const QObject* object) const
{
    for (const Node& node : nodes) {
        if (node.object == object)
            return &node;
    }
    return nullptr;
}

bool AccessibilityReading::hasVisible(QAccessible::Role role, const QString& name) const
{
    return std::any_of(nodes.cbegin(), nodes.cend(), [&](const Node& node) {
        return node.visible && node.role == role && node.name == name;
    });
}

bool AccessibilityReading::hasVisibleName(const QString& name) const
{
    return std::any_of(nodes.cbegin(), nodes.cend(),
                       [&](const Node& node) { return node.visible && node.name == name; });
}

QStringList AccessibilityReading::unreadTexts() const
{
    QStringList missing;
    for (QQuickItem* item : shown) {
        const bool isText = item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
        if (!isText || insideTextField(item))
            continue;
        const QString text = item->property("text").toString().trimmed();
        if (!text.isEmpty() && !hasVisibleName(text))
            missing << text;
    }
    return missing;
}

QStringList AccessibilityReading::unnamedControls() const
{
    QStringList problems;
    for (QQuickItem* item : shown) {
        QAccessible::Role expected = QAccessible::NoRole;
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextField"))
            expected = QAccessible::EditableText;
        else if (item->inherits("QQuickAbstractButton"))
            expected = QAccessible::Button;
        if (expected == QAccessible::NoRole)
            continue;
        const Node* node = byObject(item);
        if (!node)
            problems << QStringLiteral("not in the tree: ") + item->objectName();
        else if (node->role != expected || node->name.isEmpty())
            problems << QStringLiteral("%1 role %2 name '%3'")
                            .arg(item->objectName(), roleName(node->role), node->name);
    }
    return problems;
}

QStringList AccessibilityReading::fieldNames() const
{
    QStringList names;
    for (QQuickItem* item : shown) {
        if (item->inherits("QQuickTextInput"))
            if (const Node* node = byObject(item))
                names << node->name;
    }
    return names;
}
