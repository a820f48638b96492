// The least a program can do to show what the tool shows at start: open the same window and
// present one frame. With "--hold <image>" it also decodes the image and keeps it, with a
// texture made from it, on screen. The title changes to "Murvane - floor" once the first frame
// has been presented; then it waits, presenting nothing new, until it is killed or closed.

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Sleep.hpp>
#include <SFML/Window/Event.hpp>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    sf::RenderWindow window(sf::VideoMode(1280, 720, 32), "Murvane",
                            sf::Style::Titlebar | sf::Style::Close);

    sf::Image image;
    sf::Texture texture;
    sf::Sprite sprite;
    if (argc == 3 && std::string(argv[1]) == "--hold")
    {
        if (!image.loadFromFile(argv[2]) || !texture.loadFromImage(image))
        {
            std::cerr << "floor: cannot load " << argv[2] << std::endl;
            return 1;
        }
        sprite.setTexture(texture, true);
    }

    window.clear(sf::Color::Black);
    window.draw(sprite);
    window.display();
    window.setTitle("Murvane - floor");

    while (window.isOpen())
    {
        sf::Event event;
        while (window.pollEvent(event))
        {
            if (event.type == sf::Event::Closed)
                window.close();
        }
        sf::sleep(sf::milliseconds(10));
    }
    return 0;
}
