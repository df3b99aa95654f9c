// Built into every test of a sanitizer build (VELQUOR_SANITIZE): keeps the graphics driver loaded until
// the process ends.
//
// Mesa unloads its driver when the X display closes, as the application object goes. What the driver
// allocated once and kept in its own globals then has no pointer left, and LeakSanitizer, which scans at
// exit, reports it with no frame it can name: the library is gone, so no suppression can match it.
// Marking the driver as never to be unloaded, while it is still loaded, leaves those pointers in place.
#include <QCoreApplication>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {

int keepIfDriver(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (name && std::strstr(name, "/dri/") && std::strstr(name, "_dri.so"))
        (void)dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); // the handle is kept for good
    return 0;
}

void keepGraphicsDriversLoaded()
{
    dl_iterate_phdr(keepIfDriver, nullptr);
}

// Post routines run as the application object is destroyed, before its platform closes the display.
const bool registered = [] {
    qAddPostRoutine(keepGraphicsDriversLoaded);
    return true;
}();

} // namespace
