#ifdef __SANITIZE_ADDRESS__
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <glob.h>
#include <string>

namespace {
// Mesa unloads its GL driver when the display closes, before the leak check at exit; what the
// driver's globals held then looks leaked, from a module the report cannot name. Holding the
// driver for the life of a test that shows real windows keeps that memory reachable. It is
// looked for where Mesa looks: the folders of LIBGL_DRIVERS_PATH, then the multiarch folders.
// This file is linked into every test as an object of its own: inside the support archive it
// would be left out of the tests that call nothing else in its file.
void *holdGlDriver()
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::strncmp(platform, "offscreen", 9) == 0)
        return nullptr;
    std::string patterns;
    if (const char *folders = std::getenv("LIBGL_DRIVERS_PATH"))
        patterns = folders;
    patterns += ":/usr/lib/*/dri";
    void *driver = nullptr;
    std::size_t start = 0;
    while (!driver && start <= patterns.size()) {
        const std::size_t end = std::min(patterns.find(':', start), patterns.size());
        const std::string pattern = patterns.substr(start, end - start) + "/swrast_dri.so";
        start = end + 1;
        glob_t found{};
        // Drivers of other architectures, where installed as well, fail to load and are passed.
        if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
            for (std::size_t i = 0; i < found.gl_pathc && !driver; ++i)
                driver = dlopen(found.gl_pathv[i], RTLD_LAZY | RTLD_NODELETE);
        }
        globfree(&found);
    }
    return driver;
}
[[maybe_unused]] void *const heldGlDriver = holdGlDriver();
} // namespace
#endif
