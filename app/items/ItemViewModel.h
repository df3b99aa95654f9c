#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class ItemView;

// The content views on screen, bottom first: views fading out, then the current one. A list model, so
// that the QML layer keeps the delegate of a view that stays while others come and go.
class ItemViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the content layer")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { ViewRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return static_cast<int>(m_views.size()); }
    [[nodiscard]] const QList<ItemView*>& views() const { return m_views; }
    [[nodiscard]] bool contains(const ItemView* view) const;

    void append(ItemView* view);
    void remove(ItemView* view);

signals:
    void countChanged();

private:
    QList<ItemView*> m_views;
};
