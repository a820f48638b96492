// The sanitizer stage's first check. It takes, in one process, the paths on
// which the GL and X libraries make their one-time allocations, as the tests
// take them: a shared context made by the texture limit query with no window,
// a window object that is never opened (as the application context holds
// one), a context of its own, several windows drawn and closed one after
// another, and an image that fails to load; and a module of its own that
// keeps a one-time allocation in a global, loaded and closed again, which is
// what the driver does on some processors and not on others. Then it exits
// through the leak checker. Where a library's allocation slips past the set-up of the stage
// (KeepModulesLoaded.cpp), it fails here with a report naming the module,
// rather than as a failure of every window test.
// It also fails when a GL driver was loaded and is gone afterwards: the
// set-up that keeps modules mapped did not take hold.
#include <SFML/Graphics.hpp>

#include <dlfcn.h>

#include <fstream>
#include <iostream>
#include <string>

namespace
{

// The GL drivers mapped into this process, one path a line.
std::string mappedGlDrivers()
{
    std::ifstream maps("/proc/self/maps");
    std::string drivers;
    std::string line;
    while (std::getline(maps, line))
    {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        if (path.size() > 7 && path.compare(path.size() - 7, 7, "_dri.so") == 0 &&
            drivers.find(path) == std::string::npos)
            drivers += path + "\n";
    }
    return drivers;
}

void drawAndClose(const sf::Color& colour)
{
    sf::RenderWindow window(sf::VideoMode(64, 64), "Murvane sanitizer self-test");
    window.clear(colour);
    sf::RectangleShape square(sf::Vector2f(16.f, 16.f));
    window.draw(square);
    window.display();
    window.close();
}

// Loads the self-test's module, lets it make its one-time allocation and
// closes it again, as the GL loader does with its driver.
bool useModuleAndCloseIt()
{
    void* module = dlopen(MURVANE_SELFTEST_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::cerr << "The self-test module could not be loaded: " << dlerror() << "\n";
        return false;
    }
    using Use = int (*)();
    const auto use = reinterpret_cast<Use>(dlsym(module, "murvaneSelfTestModuleUse"));
    const bool used = use != nullptr && use() == 1;
    dlclose(module);
    if (!used)
        std::cerr << "The self-test module made no allocation.\n";
    return used;
}

} // namespace

int main()
{
    if (!useModuleAndCloseIt())
        return 1;
    // The texture limit before any window: SFML makes its shared context.
    std::cout << "largest texture: " << sf::Texture::getMaximumSize() << "\n";
    {
        // A window object that is never opened, as the application's
        // context holds one from its start.
        sf::RenderWindow unopened;
    }
    {
        sf::Context context;
        sf::Texture texture;
        if (!texture.create(8, 8))
            std::cerr << "A texture of 8 x 8 could not be made.\n";
    }
    drawAndClose(sf::Color(10, 20, 30));
    const std::string whileOpen = mappedGlDrivers();
    drawAndClose(sf::Color::Black);
    drawAndClose(sf::Color::White);
    {
        sf::Image missing;
        if (missing.loadFromFile("/nonexistent/murvane-selftest.png"))
            return 1;
    }
    const std::string afterwards = mappedGlDrivers();
    std::cout << "GL drivers while a window was open:\n"
              << (whileOpen.empty() ? "(none)\n" : whileOpen);
    if (!whileOpen.empty() && afterwards != whileOpen)
    {
        std::cerr << "The GL driver was unloaded when the windows closed: its one-time "
                     "allocations would show as leaks of an unknown module.\n";
        return 1;
    }
    return 0;
}
