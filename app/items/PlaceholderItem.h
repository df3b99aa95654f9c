#pragma once

#include "items/ItemView.h"

// A neutral stand-in for content whose own view is not part of this build yet (web pages, the live
// stream as a page): a quiet dark face with the kind of content it stands for.
class PlaceholderItem : public ItemView {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the item view factory")
    Q_PROPERTY(QString caption READ caption CONSTANT)
public:
    using ItemView::ItemView;

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("items/PlaceholderItemView.qml"));
    }
    [[nodiscard]] QString caption() const;
};
