// Linked into every executable of the sanitizer build (the tool, its tests,
// the self-test), directly, not through a library: an archive member that
// nothing references would be left out of the link, and its dlclose with it.
//
// The leak check runs at exit, after libraries have unloaded the modules
// they opened themselves (the GL loader its driver, libGLX_mesa when the last
// display connection goes). Whatever such a module allocated and kept in its
// own globals then looks unreachable, and the report cannot name the module
// that made it, so no suppression can match it and no one can tell it from a
// leak of ours. Refusing every dlclose keeps each module mapped until exit:
// its globals stay scanned, and any report that remains names its module.
// A test process loses nothing by keeping its modules.
//
// MURVANE_LOG_DLCLOSE=1 prints each refused module on standard error.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>

extern "C" int dlclose(void* handle)
{
    static const bool log = std::getenv("MURVANE_LOG_DLCLOSE") != nullptr;
    if (log)
    {
        link_map* module = nullptr;
        const bool known = dlinfo(handle, RTLD_DI_LINKMAP, &module) == 0 && module != nullptr;
        std::fprintf(stderr, "kept loaded: %s\n",
                     known && module->l_name != nullptr && module->l_name[0] != '\0'
                         ? module->l_name
                         : "(a module without a name)");
    }
    return 0;
}
