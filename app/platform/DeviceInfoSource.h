#pragma once

#include <QString>

#include <optional>

// The platform's record describing the display computer itself.
class DeviceInfoSource {
public:
    struct Record {
        QString hardwareId;  // stable machine identifier; empty when the platform has none
        QString brand;       // maker of the computer
        QString model;       // product or model name
        QString osName;      // operating system, e.g. "Debian GNU/Linux"
        QString osRelease;   // its release text, e.g. "12 (bookworm)"
    };

    virtual ~DeviceInfoSource() = default;

    [[nodiscard]] virtual std::optional<Record> read() const = 0;
};
