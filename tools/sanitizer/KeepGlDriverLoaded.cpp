// Linked into every program of the sanitizer build (the tool, its tests).
//
// Mesa's GL driver makes a few one-time allocations behind pthread_once and
// keeps them in its own globals. The GL loader unloads the driver when the
// last display connection goes, before the leak checker runs at exit: the
// blocks then look unreachable, and the report cannot name the module they
// came from, so no suppression by library name can match them. Keeping the
// driver mapped leaves them reachable, which is what they are.
//
// The driver is the module the loader itself opened and now closes: this
// dlclose stands in front of the C library's and refuses to unload modules
// named as Mesa names its drivers (<name>_dri.so). Every other module, and
// every allocation of the program's own, is checked as before.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace
{

bool isGlDriver(const char* path)
{
    if (path == nullptr)
        return false;
    const char* const suffix = "_dri.so";
    const std::size_t length = std::strlen(path);
    const std::size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(path + length - suffixLength, suffix) == 0;
}

} // namespace

extern "C" int dlclose(void* handle)
{
    using Close = int (*)(void*);
    static const Close realClose = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));

    link_map* module = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &module) == 0 && module != nullptr &&
        isGlDriver(module->l_name))
        return 0;
    return realClose(handle);
}
