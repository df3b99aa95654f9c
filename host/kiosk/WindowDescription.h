#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

// The window's initial frame and style, read from the small interface description file that ships with
// the executable (velquor-window.json), so an installation can be set up as a framed window on a
// technician's desktop or a frameless panel on a video wall without a rebuild. Anything missing or
// unreadable falls back to the kiosk defaults: full screen, pointer hidden after 3 s.
class WindowDescription {
public:
    enum class Style {
        FullScreen, // the whole screen, also whenever the application asks for it again
        Framed,     // an ordinary window at the frame
        Frameless,  // the frame without decorations, kept there
    };

    static inline const QString kFileName = QStringLiteral("velquor-window.json");
    static constexpr QRect kDefaultFrame{0, 0, 1280, 720};
    static constexpr int kDefaultPointerHideMs = 3000;

    // The description beside the executable, else in the installed data folder (../share/velquor).
    [[nodiscard]] static QStringList candidatePaths(const QString& executableDirectory);
    [[nodiscard]] static WindowDescription find(const QString& executableDirectory);
    [[nodiscard]] static WindowDescription fromFile(const QString& path);
    [[nodiscard]] static WindowDescription fromJson(const QByteArray& json);

    [[nodiscard]] QRect frame() const { return m_frame; }
    [[nodiscard]] Style style() const { return m_style; }
    // 0: the pointer is never hidden.
    [[nodiscard]] int pointerHideMs() const { return m_pointerHideMs; }
    // The file it came from, empty for the defaults; what was wrong with it, empty when nothing was.
    [[nodiscard]] const QString& source() const { return m_source; }
    [[nodiscard]] const QString& problem() const { return m_problem; }

    [[nodiscard]] static QString nameOf(Style style);

private:
    QRect m_frame = kDefaultFrame;
    Style m_style = Style::FullScreen;
    int m_pointerHideMs = kDefaultPointerHideMs;
    QString m_source;
    QString m_problem;
};
