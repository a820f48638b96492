// The sanitizer stage's first check: opens a window, draws into it and
// closes it, as every window test does, then exits through the leak checker.
// It fails with a report naming this program when the GL driver's own
// allocations slip past the set-up of the sanitizer stage (see
// KeepGlDriverLoaded.cpp), rather than as a failure of each window test.
// It also fails when a GL driver was loaded for the window and is gone
// afterwards: the set-up that keeps it did not take hold.
#include <SFML/Graphics.hpp>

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

} // namespace

int main()
{
    std::string whileOpen;
    {
        sf::RenderWindow window(sf::VideoMode(64, 64), "Murvane sanitizer self-test");
        window.clear(sf::Color(10, 20, 30));
        sf::RectangleShape square(sf::Vector2f(16.f, 16.f));
        window.draw(square);
        window.display();
        whileOpen = mappedGlDrivers();
        window.close();
    }
    // A window opened and closed again, as the tests that open several do.
    {
        sf::RenderWindow window(sf::VideoMode(64, 64), "Murvane sanitizer self-test");
        window.clear();
        window.display();
    }
    const std::string afterwards = mappedGlDrivers();
    std::cout << "GL drivers while the window was open:\n"
              << (whileOpen.empty() ? "(none)\n" : whileOpen);
    if (!whileOpen.empty() && afterwards != whileOpen)
    {
        std::cerr << "The GL driver was unloaded when the window closed: its one-time "
                     "allocations would show as leaks of an unknown module.\n";
        return 1;
    }
    return 0;
}
