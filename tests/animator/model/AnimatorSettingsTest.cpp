/*
 * Checks how AnimatorSettings moves between its members and a JSON config. applyDefaults() runs
 * first and completes the config in place; read() then builds a settings object from it and
 * write() stores one back. The last test walks the table from keys(), so an entry added there is
 * covered without a new test. Each config lives in a TempDir of its own, which keeps one test's
 * file from showing up in another.
 */
#include "animator/model/AnimatorSettings.hpp"

#include "framework/Utility.hpp"
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

using nlohmann::json;
using quelvo::AnimatorSettings;
using quelvo::JsonFileWrapper;
using quelvo::test::TempDir;

TEST(AnimatorSettings, DefaultsFillOnlyWhatIsMissing)
{
    TempDir dir;
    // Has one value that needs converting, one that must survive and one key the settings do not
    // know.
    dir.write("config.json", R"({"zoomLevel": 2.5, "filePath": "mine", "extra": [1]})");
    JsonFileWrapper config(dir.file("config.json"));
    AnimatorSettings::applyDefaults(config);
    // Compares the whole config, so an extra or lost key fails as well. The 2.5 became the integer
    // 2 in the config itself, "extra" is kept, and "recentFolders" is absent because no default is
    // written for it.
    EXPECT_EQ(config.getJson(), json::parse(R"({
        "background": {"b": 196, "g": 200, "r": 128}, "extra": [1], "filePath": "mine",
        "filterText": "", "frameSpeed": 6, "selectedFile": 0, "selectedPose": 7,
        "selectedStyle": 0, "skipLogos": false, "zoomLevel": 2, "selectedFileName": "",
        "selectedStyleName": "", "selectedPoseName": "",
        "checkerboard": false, "flipHorizontal": false, "flipVertical": false, "pixelGrid": false, "onionSkin": false, "onionOpacity": 30, "allPoses": false, "playbackSpeed": 100,
        "boxes": false, "alignToPivot": false, "exportScale": 1})"));

    const AnimatorSettings read = AnimatorSettings::read(config);
    EXPECT_EQ(read.filePath, "mine");
    EXPECT_EQ(read.zoomLevel, 2);
    EXPECT_EQ(read.selectedPose, 7);
}

TEST(AnimatorSettings, AWrongKindStopsAtItsKey)
{
    TempDir dir;
    dir.write("config.json", R"({"selectedStyle": "one", "zoomLevel": "two"})");
    JsonFileWrapper config(dir.file("config.json"));
    // The exception does not roll back: defaults filled in before the bad key stay in the config,
    // as the next two checks show.
    EXPECT_THROW(AnimatorSettings::applyDefaults(config), json::type_error);
    EXPECT_EQ(config.getJson().at("filePath"), "textures/examples") << "keys before it are set";
    EXPECT_FALSE(config.getJson().contains("frameSpeed")) << "keys after it are not";
}

TEST(AnimatorSettings, WhatIsWrittenIsReadBack)
{
    TempDir dir;
    JsonFileWrapper config(dir.file("config.json"));
    // No file was written to this directory, so the keys the config has come from here.
    AnimatorSettings::applyDefaults(config);
    AnimatorSettings settings;
    settings.filePath = "sheets.zip";
    settings.backgroundRed = 1;
    settings.backgroundGreen = 2;
    settings.backgroundBlue = 3;
    // Negative and large numbers must come back as they are: write() and read() do not pull -1, 12
    // or -3 to something that exists.
    settings.selectedStyle = -1;
    settings.selectedPose = 12;
    settings.selectedFile = 4;
    settings.filterText = "walk,-old";
    settings.frameSpeed = -3;
    settings.zoomLevel = 8;
    settings.view.checkerboard = true;
    settings.view.flipVertical = true;
    settings.view.pixelGrid = true;
    settings.view.onionSkin = true;
    settings.view.onionOpacity = 55;
    settings.view.allPoses = true;
    settings.write(config);
    const AnimatorSettings read = AnimatorSettings::read(config);
    EXPECT_EQ(read.filePath, settings.filePath);
    EXPECT_EQ(read.backgroundRed, 1);
    EXPECT_EQ(read.backgroundGreen, 2);
    EXPECT_EQ(read.backgroundBlue, 3);
    EXPECT_EQ(read.selectedStyle, -1);
    EXPECT_EQ(read.selectedPose, 12);
    EXPECT_EQ(read.selectedFile, 4);
    EXPECT_EQ(read.filterText, "walk,-old");
    EXPECT_EQ(read.frameSpeed, -3);
    EXPECT_EQ(read.zoomLevel, 8);
    EXPECT_EQ(read.view, settings.view);
    EXPECT_FALSE(read.view.flipHorizontal);
    EXPECT_FALSE(config.getJson().at("skipLogos").get<bool>()) << "the start-up flag is not ours";
}

TEST(AnimatorSettings, NamesThatAreNotUtf8AreLeftToTheIndex)
{
    TempDir dir;
    JsonFileWrapper config(dir.file("config.json"));
    AnimatorSettings::applyDefaults(config);
    AnimatorSettings settings;
    // The first and last names are valid UTF-8, with a two-byte and a four-byte character. Of the
    // others, FF occurs in no UTF-8 text, C3 lacks its second byte, and ED A0 80 encodes a
    // surrogate, which UTF-8 forbids.
    for (const std::string& name :
         {std::string("caf\xC3\xA9.png"), std::string("\xFF.png"), std::string("\xC3.png"),
          std::string("\xED\xA0\x80.png"), std::string("\xF0\x9F\x98\x80.png")})
    {
        SCOPED_TRACE(name);
        settings.selectedFileName = name;
        settings.write(config);
        // Picks out the three bad names by their bytes instead of running a validator, so a name
        // added to the list may need a condition here too.
        const bool utf8 = name.find('\xFF') == std::string::npos && name != "\xC3.png" &&
                          name.find('\xED') == std::string::npos;
        // A bad name is stored as an empty string, not skipped: skipping it would leave the name
        // from the round before, such as the valid one ahead of the FF name.
        EXPECT_EQ(AnimatorSettings::read(config).selectedFileName, utf8 ? name : "");
    }
    // nlohmann::json throws when it serializes a string that is not UTF-8, so one bad name in the
    // config would keep all the settings from being written. At this point the config holds the
    // last, valid name.
    EXPECT_NO_THROW(quelvo::writeJson(dir.file("written.json"), config.getJson()));
}

TEST(AnimatorSettings, RecentFoldersAreStoredWholeAndOnlyOnceThereAreAny)
{
    TempDir dir;
    dir.write("config.json", R"({"zoomLevel": 3})");
    JsonFileWrapper config(dir.file("config.json"));
    AnimatorSettings::applyDefaults(config);
    AnimatorSettings settings = AnimatorSettings::read(config);
    EXPECT_TRUE(settings.recentFolders.empty());
    // Writing an empty list does not create the key. Once the key exists, an empty list is written
    // as [], as checked further down; otherwise the old folders would come back.
    settings.write(config);
    EXPECT_FALSE(config.getJson().contains("recentFolders")) << "a file without any stays so";

    settings.recentFolders = {"/b/sheets", "/a/pack.zip", "/c"};
    settings.write(config);
    EXPECT_EQ(config.getJson().at("recentFolders"),
              json::parse(R"(["/b/sheets", "/a/pack.zip", "/c"])"));
    settings.recentFolders = {"/a/pack.zip"};
    settings.write(config);
    EXPECT_EQ(config.getJson().at("recentFolders"), json::parse(R"(["/a/pack.zip"])"))
        << "a shorter list leaves nothing behind";
    settings.recentFolders.clear();
    settings.write(config);
    EXPECT_EQ(config.getJson().at("recentFolders"), json::array()) << "emptied, not kept";

    dir.write("odd.json", R"({"recentFolders": ["/x", 3, null, "/y"]})");
    JsonFileWrapper odd(dir.file("odd.json"));
    AnimatorSettings::applyDefaults(odd);
    // Entries that are not strings are dropped one by one, and the rest keep their order.
    EXPECT_EQ(AnimatorSettings::read(odd).recentFolders, (std::vector<std::string>{"/x", "/y"}));
    dir.write("wrong.json", R"({"recentFolders": "/x"})");
    JsonFileWrapper wrong(dir.file("wrong.json"));
    // Unlike a wrong kind for "selectedStyle", this does not throw; the value simply reads as an
    // empty list.
    AnimatorSettings::applyDefaults(wrong);
    EXPECT_TRUE(AnimatorSettings::read(wrong).recentFolders.empty());
}

// The table is the one place each key is named: every key changed alone is stored under its
// own name and read back into its own member, and no other key moves.
TEST(AnimatorSettings, EveryKeyOfTheTableIsStoredAndReadBackByItself)
{
    const AnimatorSettings defaults;
    // Collects the pointers seen so far; insert() reports false in second for a repeat.
    std::set<std::string> pointers;
    for (const AnimatorSettings::Key& key : AnimatorSettings::keys())
    {
        SCOPED_TRACE(key.pointer);
        EXPECT_TRUE(pointers.insert(key.pointer).second) << "named twice";
        // The comparisons add up as 0 or 1, so the sum is 1 when exactly one accessor is set. The
        // branches below rely on it, as the last one calls text without a check.
        EXPECT_EQ((key.flag != nullptr) + (key.number != nullptr) + (key.text != nullptr), 1);
        EXPECT_NE(std::string(key.part), "");
        AnimatorSettings changed = defaults;
        if (key.flag)
            key.flag(changed) = !key.flag(changed);
        else if (key.number)
        {
            // A reference into changed, so the assignment below edits the settings object itself.
            int& value = key.number(changed);
            EXPECT_GE(value, key.min) << "the default is in range";
            EXPECT_LE(value, key.max) << "the default is in range";
            // Steps down when the default already is the maximum, so the changed value stays in
            // range and cannot be altered by a clamp.
            value = value < key.max ? value + 1 : value - 1;
        }
        else
            key.text(changed) += "-changed";
        // Builds a std::string so that the texts are compared and not the addresses of two
        // character arrays.
        if (key.pointer == std::string(AnimatorSettings::scSkipLogosKey))
            continue; // the start-up state's own

        TempDir dir;
        JsonFileWrapper config(dir.file("config.json"));
        AnimatorSettings::applyDefaults(config);
        changed.write(config);
        // A JSON pointer can also reach a nested member, which at() with a plain key cannot; the
        // colours, for one, sit inside "background".
        EXPECT_EQ(config.getJson().at(json::json_pointer(key.pointer)), key.valueIn(changed));
        const AnimatorSettings read = AnimatorSettings::read(config);
        for (const AnimatorSettings::Key& other : AnimatorSettings::keys())
        {
            if (other.pointer == std::string(AnimatorSettings::scSkipLogosKey))
                continue;
            // Compares addresses to find the changed entry, which needs keys() to hand out the
            // same table on both calls. The other entries must still equal their defaults, so two
            // keys sharing a member would show up here.
            EXPECT_EQ(other.valueIn(read), other.valueIn(&other == &key ? changed : defaults))
                << other.pointer;
        }
    }
}
