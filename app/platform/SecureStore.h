#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// The host's protected credential store (the device token and the settings PIN live here and nowhere
// else). Every operation is asynchronous and may fail; callbacks run on the UI thread, and only while
// `context` is alive.
class SecureStore {
public:
    struct ReadResult {
        bool ok = false;               // false: the store could not be read
        std::optional<QString> value;  // empty when ok and nothing is stored under the key
    };
    using ReadCallback = std::function<void(const ReadResult&)>;
    using WriteCallback = std::function<void(bool ok)>;

    virtual ~SecureStore() = default;

    virtual void read(const QString& key, QObject* context, ReadCallback done) = 0;
    virtual void write(const QString& key, const QString& value, QObject* context, WriteCallback done) = 0;
    virtual void remove(const QString& key, QObject* context, WriteCallback done) = 0;
};
