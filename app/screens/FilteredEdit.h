#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What a text field shows after its input filters ran over one edit: the text and where the cursor goes.
class FilteredEdit {
    Q_GADGET
    QML_VALUE_TYPE(filteredEdit)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(int cursor MEMBER cursor)
public:
    QString text;
    int cursor = 0;

    friend bool operator==(const FilteredEdit&, const FilteredEdit&) = default;
};
