#pragma once

#include "platform/UpdateInstaller.h"

#include <QFile>
#include <QList>

// The install helper as a test drives it: it records each request (with the bytes of the file it was
// handed, as the helper would copy them) and answers when the test says.
class FakeUpdateInstaller : public UpdateInstaller {
public:
    struct Handed {
        Request request;
        QByteArray bytes;
    };

    [[nodiscard]] bool isAvailable() const override { return available; }
    void install(const Request& request, std::function<void(const Answer&)> accepted,
                 std::function<void(const Answer&)> installed) override
    {
        QFile file(request.filePath);
        handed.append({request, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
        m_accepted = std::move(accepted);
        m_installed = std::move(installed);
    }
    void lastOutcome(std::function<void(std::optional<Outcome>)> answer) override
    {
        ++outcomeQuestions;
        answer(outcome);
    }

    void accept(Answer answer = {true, {}, {}})
    {
        if (auto reply = std::exchange(m_accepted, nullptr))
            reply(answer);
    }
    void finishInstall(Answer answer = {true, {}, {}})
    {
        if (auto reply = std::exchange(m_installed, nullptr))
            reply(answer);
    }

    bool available = true;
    QList<Handed> handed;
    std::optional<Outcome> outcome;
    int outcomeQuestions = 0;

private:
    std::function<void(const Answer&)> m_accepted;
    std::function<void(const Answer&)> m_installed;
};
