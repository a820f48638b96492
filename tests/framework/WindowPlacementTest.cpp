/*
 * Checks how the first window is sized and placed, and how its settings pass through a JSON config
 * file. One test runs a table of wanted and screen sizes through firstPlacement. The other keeps
 * one config through several reads and writes, so its later steps depend on what the earlier ones
 * stored.
 */
#include "framework/WindowPlacement.hpp"

#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nlohmann::json;
using quelvo::FirstPlacement;
using quelvo::JsonFileWrapper;
using quelvo::WindowSettings;
using quelvo::test::TempDir;

TEST(WindowPlacement, TheFirstWindowIsWholeOnTheScreenAndNeverBelowTheMinimum)
{
    struct Case
    {
        const char* name;
        sf::Vector2u wanted;
        sf::Vector2u screen;
        sf::Vector2u size;
        sf::Vector2i position;
    };
    // The minimum of 800 x 720 wins over the screen: 300 x 200 grows to it and is centred at (1920
    // - 800) / 2 = 560 and (1080 - 720) / 2 = 180, while on a 640 x 480 screen the position stops
    // at 0 instead of going to -80.
    for (const Case& c : std::vector<Case>{
             {"the default on a screen its size", {1280, 720}, {1280, 720}, {1280, 720}, {0, 0}},
             {"centred on a larger screen", {1280, 720}, {1920, 1080}, {1280, 720}, {320, 180}},
             {"larger than the screen", {2400, 1400}, {1920, 1080}, {1920, 1080}, {0, 0}},
             {"too small", {300, 200}, {1920, 1080}, {800, 720}, {560, 180}},
             {"a screen below the minimum", {1280, 720}, {640, 480}, {800, 720}, {0, 0}},
         })
    {
        SCOPED_TRACE(c.name);
        const FirstPlacement placement = quelvo::firstPlacement(c.wanted, c.screen);
        EXPECT_EQ(placement.size, c.size);
        EXPECT_EQ(placement.position, c.position);
    }
}

TEST(WindowPlacement, SizeAndStateAreStoredOnlyOnceTheyDifferAndReadBackWhenSound)
{
    TempDir dir;
    dir.write("config.json", R"({"zoomLevel": 3})");
    JsonFileWrapper config(dir.file("config.json"));
    WindowSettings settings = WindowSettings::read(config);
    EXPECT_EQ(settings.size, sf::Vector2u(1280, 720));
    EXPECT_FALSE(settings.maximized);
    settings.write(config);
    EXPECT_EQ(config.getJson(), json::parse(R"({"zoomLevel": 3})")) << "defaults add nothing";

    settings.size = {1600, 900};
    settings.maximized = true;
    settings.write(config);
    const WindowSettings read = WindowSettings::read(config);
    EXPECT_EQ(read.size, sf::Vector2u(1600, 900));
    EXPECT_TRUE(read.maximized);
    // Defaults must be written once other values are stored, or the old 1600 and true would come
    // back on the next read.
    WindowSettings back;
    back.write(config);
    EXPECT_EQ(config.getJson().at("windowWidth"), 1280) << "a stored size follows the window back";
    EXPECT_EQ(config.getJson().at("windowMaximized"), false);

    // Half a size is no size: 900 beside a bad width is dropped too. The number 1 does not count
    // as true.
    for (const char* stored : {R"({"windowWidth": "wide", "windowHeight": 900})",
                               R"({"windowWidth": -5, "windowHeight": 900})",
                               R"({"windowWidth": 1600})", R"({"windowMaximized": 1})", "[1]"})
    {
        SCOPED_TRACE(stored);
        dir.write("odd.json", stored);
        JsonFileWrapper odd(dir.file("odd.json"));
        const WindowSettings kept = WindowSettings::read(odd);
        EXPECT_EQ(kept.size, sf::Vector2u(1280, 720));
        EXPECT_FALSE(kept.maximized);
    }
}
