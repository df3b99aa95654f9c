#include "items/ItemViewModel.h"

#include "items/ItemView.h"

int ItemViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ItemViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count() || role != ViewRole)
        return {};
    return QVariant::fromValue(m_views.at(index.row()));
}

QHash<int, QByteArray> ItemViewModel::roleNames() const
{
    return {{ViewRole, QByteArrayLiteral("view")}};
}

bool ItemViewModel::contains(const ItemView* view) const
{
    return std::find(m_views.begin(), m_views.end(), view) != m_views.end();
}

void ItemViewModel::append(ItemView* view)
{
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_views.append(view);
    endInsertRows();
    emit countChanged();
}

void ItemViewModel::remove(ItemView* view)
{
    const auto row = m_views.indexOf(view);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
    m_views.removeAt(row);
    endRemoveRows();
    emit countChanged();
}
