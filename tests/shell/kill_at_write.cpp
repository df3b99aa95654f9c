// Preloaded into the crash helper (LD_PRELOAD) to kill it with SIGKILL at an exact moment of a write of
// the media cache, chosen by VELQUOR_KILL_AT=<point>:<n>, counting only from the first download that
// was renamed into place (so a download has completed in that run):
//
//   index-write:N   in the middle of the N-th write of the cache index (half of it written)
//   index-commit:N  just before the N-th written index replaces the old one
//   media-rename:N  just before the N-th finished download is renamed into place
//
// The index is told from the stored configuration, written in the same folder, by its content.
// VELQUOR_KILL_AT_FROM=start counts from the start instead, for a process that downloads nothing (the
// cache's own crash helper).
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

enum class Point { None, IndexWrite, IndexCommit, MediaRename };

Point g_point = Point::None;
long g_target = 0;
long g_seen = 0;
bool g_downloadDone = false;

__attribute__((constructor)) void readTarget()
{
    const char* spec = std::getenv("VELQUOR_KILL_AT");
    if (!spec)
        return;
    const char* from = std::getenv("VELQUOR_KILL_AT_FROM");
    g_downloadDone = from && std::string_view(from) == "start";
    const std::string_view text(spec);
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return;
    const std::string_view point = text.substr(0, colon);
    g_target = std::strtol(spec + colon + 1, nullptr, 10);
    if (point == "index-write")
        g_point = Point::IndexWrite;
    else if (point == "index-commit")
        g_point = Point::IndexCommit;
    else if (point == "media-rename")
        g_point = Point::MediaRename;
}

template <typename Function> Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Says where it struck, on the player's standard output, so the test knows the kill was the planned one.
[[noreturn]] void die(const char* where)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    char line[96];
    const int n = std::snprintf(line, sizeof line, "[KillAt] %s %ld\n", where, g_target);
    if (n > 0)
        next(STDOUT_FILENO, line, static_cast<size_t>(n));
    ::kill(getpid(), SIGKILL);
    std::abort();
}

bool endsWith(const char* text, std::string_view tail)
{
    const std::string_view whole(text ? text : "");
    return whole.size() >= tail.size() && whole.substr(whole.size() - tail.size()) == tail;
}

bool inCache(const char* path)
{
    return path && std::strstr(path, "signage_media_cache") != nullptr;
}

bool fdInCache(int fd)
{
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return inCache(target);
}

bool isIndexText(const void* data, size_t size)
{
    static constexpr char kMember[] = "\"filePath\"";
    return size > 0 && memmem(data, size, kMember, sizeof kMember - 1) != nullptr;
}

// True when the rename moves a finished download into place; may kill.
void onRename(const char* from, const char* to)
{
    const bool download = inCache(from) && endsWith(from, ".tmp");
    if (download && g_point == Point::MediaRename && g_downloadDone && ++g_seen == g_target)
        die("media-rename");
    if (g_point == Point::IndexCommit && g_downloadDone && endsWith(to, "/cache_index.json") &&
        ++g_seen == g_target)
        die("index-commit");
    if (download)
        g_downloadDone = true;
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (g_point == Point::IndexWrite && g_downloadDone && isIndexText(data, size) && fdInCache(fd) &&
        ++g_seen == g_target) {
        next(fd, data, size / 2);
        die("index-write");
    }
    return next(fd, data, size);
}

int rename(const char* from, const char* to)
{
    static auto next = real<int (*)(const char*, const char*)>("rename");
    onRename(from, to);
    return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    onRename(from, to);
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    static auto next = real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    onRename(from, to);
    return next(fromDir, from, toDir, to, flags);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    // An unnamed temporary file (O_TMPFILE) is given the index's name this way.
    if (g_point == Point::IndexCommit && g_downloadDone && endsWith(to, "/cache_index.json") &&
        ++g_seen == g_target)
        die("index-commit");
    return next(fromDir, from, toDir, to, flags);
}

} // extern "C"
