#pragma once

// The player's exit statuses. docs/velquor.1.md lists the same table for the manual (a test holds the
// two together); --help prints it from here.
enum class ExitStatus : int {
    // Stopped as asked: "close player", the window closed, SIGTERM or SIGINT; also --help and --version.
    Stopped = 0,
    // Start-up failed: the user interface could not be created.
    Failure = 1,
    // The command line was wrong: an unknown option, a missing or refused value.
    Usage = 2,
    // No display to open: no X server or Wayland compositor answered.
    NoDisplay = 3,
    // A new build was installed: the service manager starts it (without one the player becomes it).
    Updated = 75,
};

struct ExitStatusRow {
    ExitStatus status;
    const char* meaning;
};

inline constexpr ExitStatusRow kExitStatuses[] = {
    {ExitStatus::Stopped,
     "stopped as asked (close player, window closed, SIGTERM, SIGINT), or --help/--version"},
    {ExitStatus::Failure, "start-up failed: the user interface could not be created"},
    {ExitStatus::Usage, "wrong command line: unknown option, missing or refused value"},
    {ExitStatus::NoDisplay, "no display to open (no X server or Wayland compositor answered)"},
    {ExitStatus::Updated, "a new build was installed; the service manager starts it"},
};

[[nodiscard]] constexpr int code(ExitStatus status)
{
    return static_cast<int>(status);
}
