#pragma once

#include <SFML/Graphics/Font.hpp>

namespace quelvo
{

/// The font of the labels drawn over the sheet (pose and box names, cell
/// numbers), read from the run-time tree the first time one is wanted.
/// Without the tree (tools, tests) labels are left out, quietly.
class LabelFont
{
public:
    static constexpr const char* scPath = "fonts/Roboto-Medium.ttf";

    /// Reads the font unless that was tried already; returns whether it is
    /// loaded.
    bool load();

    /// Whether load() read the font.
    bool loaded() const { return mLoaded; }

    /// The font; one without glyphs until loaded.
    const sf::Font& font() const { return mFont; }

private:
    sf::Font mFont;
    bool mTried = false;
    bool mLoaded = false;
};

} // namespace quelvo
