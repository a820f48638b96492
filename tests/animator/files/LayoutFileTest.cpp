#include "animator/files/LayoutFile.hpp"
#include "animator/model/LayoutDocument.hpp"
#include "framework/Utility.hpp"
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

using nlohmann::json;
using namespace quelvo;

namespace
{

json layoutsOnDisk()
{
    return json::parse(R"({
        "Hero": {"cols": 4, "rows": 2, "poses": {"walk": {"frames": [0, 1], "loop": true}}},
        "Other": {"cols": 2, "rows": 2, "poses": {"x": {"frames": [3], "loop": false}}}
    })");
}

} // namespace

// A save never writes over what it has not seen: a change on disk not yet
// taken in is asked about first, and a file it cannot read goes aside.
TEST(LayoutFile, SaveLooksAtTheDiskFirst)
{
    test::TempDir dir;
    const std::string path = dir.file("layouts.json");
    writeJson(path, layoutsOnDisk());
    LayoutDocument document(layoutsOnDisk());
    document.appendFrame("Hero", "walk", 3);

    // Changed on disk, and not yet taken in: nothing is written, the choice waits.
    json newer = layoutsOnDisk();
    newer["Added"] = {{"cols", 1}, {"rows", 1}, {"poses", json::object()}};
    writeJson(path, newer);
    EXPECT_NE(saveLayoutFile(document, path), "");
    EXPECT_TRUE(document.hasConflict());
    EXPECT_TRUE(document.isDirty());
    EXPECT_EQ(readJson(path), newer);
    EXPECT_NE(saveLayoutFile(document, path), "") << "nothing is written while the choice waits";
    EXPECT_EQ(readJson(path), newer);
    document.keepEdits();
    EXPECT_EQ(saveLayoutFile(document, path), "");
    EXPECT_EQ(readJson(path)["Added"], newer["Added"]);
    EXPECT_EQ(readJson(path)["Hero"]["poses"]["walk"]["frames"], json({0, 1, 3}));

    // A hand edit with a typo is kept aside, byte for byte, before the save.
    const std::string typo = "{\"Hero\": {\"cols\": 4,}}";
    test::writeFile(path, typo);
    document.appendFrame("Hero", "walk", 4);
    const std::string note = saveLayoutFile(document, path);
    const std::string kept = note.substr(note.find("kept as ") + 8);
    EXPECT_EQ(note, path + " on disk could not be read; it was kept as " + kept);
    EXPECT_EQ(test::readFile(kept), typo);
    EXPECT_FALSE(document.isDirty());
    EXPECT_EQ(readJson(path)["Hero"]["poses"]["walk"]["frames"], json({0, 1, 3, 4}));
}

// The start-up and a reload read the file alike; a reload's line names the file once and
// leaves out the JSON library's error code.
TEST(LayoutFile, ReadingSaysWhyTheFileIsNotTaken)
{
    test::TempDir dir;
    const std::string path = dir.file("layouts.json");
    // The problem line begins with these words.
    const std::pair<const char*, const char*> cases[] = {
        {"[1, 2]", ": must be an object, is array"},
        {"\"text\"", ": must be an object, is string"},
        {"{\"a\": ", ": parse error at line 1, column 7: "},
    };
    for (const auto& [text, problem] : cases)
    {
        test::writeFile(path, text);
        try
        {
            readLayoutFile(path);
            ADD_FAILURE() << text << " was taken";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind(path + ": ", 0), 0u) << error.what();
            const std::string said = layoutFileProblem(path, error);
            EXPECT_EQ(said.rfind(path + problem, 0), 0u) << said;
            EXPECT_EQ(said.find("json.exception"), std::string::npos) << said;
        }
    }
    test::writeFile(path, "{\"Hero\": {}}");
    EXPECT_EQ(readLayoutFile(path), json::parse(R"({"Hero": {}})"));

    // A file that is not there: readJson's own words, named once.
    const std::string missing = dir.file("missing.json");
    try
    {
        readLayoutFile(missing);
        ADD_FAILURE() << "a missing file was read";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(layoutFileProblem(missing, error),
                  missing + ": readJson - Failed to read " + missing);
    }
}
