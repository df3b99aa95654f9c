#pragma once

#include <QTemporaryDir>

// An isolated user profile for one test process: XDG directories and HOME inside a temporary folder,
// and Qt's test-mode standard paths, so no test ever reads or writes the real user's files.
class TestProfile {
public:
    TestProfile();
    ~TestProfile();
    TestProfile(const TestProfile&) = delete;
    TestProfile& operator=(const TestProfile&) = delete;

    [[nodiscard]] QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
