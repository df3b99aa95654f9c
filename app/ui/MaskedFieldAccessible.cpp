/*
 * Stands in for Qt's own accessible object on text inputs that declare `secretInput`. Once
 * installed, the factory is asked about objects and answers for such fields alone; the object it
 * makes reads the live item on each query and keeps no copy of its state. The item may be deleted
 * first, so the methods go through field() and give empty answers once it is null.
 */
#include "ui/MaskedFieldAccessible.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

QAccessibleInterface* maskedFieldFactory(const QString&, QObject* object)
{
    auto* item = qobject_cast<QQuickItem*>(object);
    // QQuickTextInput is a private Qt class, hence the test by name, which also accepts derived
    // types such as TextField. Null leaves the object to Qt's other factories.
    if (!item || !item->inherits("QQuickTextInput"))
        return nullptr;
    // Asked as soon as the field exists, before its echo mode is set: the field says what it is.
    if (!item->property("secretInput").toBool())
        return nullptr;
    return new MaskedFieldAccessible(item);
}

} // namespace

MaskedFieldAccessible::MaskedFieldAccessible(QQuickItem* field)
    : QAccessibleObject(field)
    , m_field(field)
{
}

void MaskedFieldAccessible::install()
{
    // The initializer runs on the first call only, so later calls change nothing.
    static const bool installed = [] {
        QAccessible::installFactory(maskedFieldFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

QQuickItem* MaskedFieldAccessible::field() const
{
    return m_field.data();
}

bool MaskedFieldAccessible::isValid() const
{
    return field() != nullptr;
}

QWindow* MaskedFieldAccessible::window() const
{
    return field() ? field()->window() : nullptr;
}

QAccessibleInterface* MaskedFieldAccessible::parent() const
{
    QQuickItem* item = field();
    if (!item)
        return nullptr;
    // The nearest ancestor that lists the field among its children, as Qt's own items do.
    for (QQuickItem* ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        QAccessibleInterface* candidate = QAccessible::queryAccessibleInterface(ancestor);
        if (candidate && candidate->indexOfChild(this) >= 0)
            return candidate;
    }
    // No ancestor claims the field, so the window's interface becomes the parent.
    return item->window() ? QAccessible::queryAccessibleInterface(item->window()) : nullptr;
}

QAccessibleInterface* MaskedFieldAccessible::child(int) const
{
    return nullptr;
}

int MaskedFieldAccessible::childCount() const
{
    return 0;
}

int MaskedFieldAccessible::indexOfChild(const QAccessibleInterface*) const
{
    return -1;
}

QAccessibleInterface* MaskedFieldAccessible::childAt(int, int) const
{
    return nullptr;
}

QString MaskedFieldAccessible::text(QAccessible::Text type) const
{
    QQuickItem* item = field();
    if (!item)
        return {};
    switch (type) {
    case QAccessible::Name:
        return item->property("label").toString();
    case QAccessible::Description:
        return item->property("placeholderText").toString();
    case QAccessible::Value:
        // Only the length of the text is used: "1234" gives four marks. size() counts UTF-16
        // units, so a character outside the basic plane gives two.
        return QString(item->property("text").toString().size(), QChar(0x25CF));
    default:
        return {};
    }
}

QRect MaskedFieldAccessible::rect() const
{
    QQuickItem* item = field();
    if (!item || !item->window())
        return {};
    const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // The scene rectangle is a bounding box: a 200 x 40 field turned by 90 degrees reports 40 x
    // 200. Only its corner is mapped to the screen; the size is taken over as it is.
    return QRect(item->window()->mapToGlobal(inScene.topLeft().toPoint()), inScene.size().toSize());
}

QAccessible::Role MaskedFieldAccessible::role() const
{
    return QAccessible::EditableText;
}

QAccessible::State MaskedFieldAccessible::state() const
{
    QAccessible::State state;
    QQuickItem* item = field();
    if (!item)
        return state;
    state.focusable = true;
    state.focused = item->hasActiveFocus();
    state.editable = true;
    state.passwordEdit = true;
    state.disabled = !item->isEnabled();
    // A visible item in a hidden window, or in none, still counts as invisible.
    state.invisible = !item->isVisible() || !item->window() || !item->window()->isVisible();
    return state;
}
