// One table across the kinds of pose (a grid, timed grids in each direction, Aseprite's hash and
// array with a trimmed frame, TexturePacker's hash and array with a rotated and a trimmed frame)
// and the tools that walk or draw one (playback over time, the all-poses view, the onion skin's
// neighbours, the Sheet view's order, the export's frames and delays): all of them must agree.
#include "animator/export/PoseExport.hpp"
#include "animator/import/SheetImport.hpp"
#include "animator/model/Animation.hpp"
#include "animator/view/Canvas.hpp"
#include "animator/view/CloseLook.hpp"
#include "support/GifReader.hpp"
#include "support/Settings.hpp"
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using namespace quelvo;

namespace
{

// The sheet: five 4 x 4 places in a row. Places 0-2 hold upright frames (red, green, blue) with
// a white top-left pixel; place 3 holds a trimmed frame's 2 x 2 yellow image (its whole frame is
// 4 x 4, the image at (2, 2)); place 4 holds a magenta frame lying turned a quarter clockwise,
// whose upright top-left pixel is white.
const sf::Color scPlaceColors[5] = {
    {220, 30, 30}, {30, 170, 30}, {30, 30, 220}, {230, 200, 30}, {200, 30, 200}};

sf::Image sheetImage()
{
    sf::Image sheet;
    sheet.create(20, 4, sf::Color::Transparent);
    for (unsigned place = 0; place < 5; ++place)
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned x = 0; x < 4; ++x)
                if (place != 3 || (x < 2 && y < 2))
                    sheet.setPixel(place * 4 + x, y, scPlaceColors[place]);
    for (unsigned place = 0; place < 3; ++place)
        sheet.setPixel(place * 4, 0, sf::Color::White);
    // Upright (0, 0) turned a quarter clockwise in a 4 x 4 square lands at (3, 0).
    sheet.setPixel(16 + 3, 0, sf::Color::White);
    return sheet;
}

const char* const scAsepriteFrames[] = {
    R"("frame": {"x": 0, "y": 0, "w": 4, "h": 4}, "rotated": false, "trimmed": false,
       "spriteSourceSize": {"x": 0, "y": 0, "w": 4, "h": 4}, "sourceSize": {"w": 4, "h": 4},
       "duration": 100)",
    R"("frame": {"x": 12, "y": 0, "w": 2, "h": 2}, "rotated": false, "trimmed": true,
       "spriteSourceSize": {"x": 2, "y": 2, "w": 2, "h": 2}, "sourceSize": {"w": 4, "h": 4},
       "duration": 50)",
    R"("frame": {"x": 8, "y": 0, "w": 4, "h": 4}, "rotated": false, "trimmed": false,
       "spriteSourceSize": {"x": 0, "y": 0, "w": 4, "h": 4}, "sourceSize": {"w": 4, "h": 4},
       "duration": 150)",
};

std::string asepriteMeta(const char* direction)
{
    return std::string(R"("meta": {"app": "http://www.aseprite.org/", "image": "sheet.png",
        "size": {"w": 20, "h": 4}, "frameTags": [{"name": "p", "from": 0, "to": 2,
        "direction": ")") +
           direction + R"("}]})";
}

std::string asepriteHash()
{
    return std::string(R"({"frames": {"a": {)") + scAsepriteFrames[0] + R"(}, "b": {)" +
           scAsepriteFrames[1] + R"(}, "c": {)" + scAsepriteFrames[2] + "}}, " +
           asepriteMeta("forward") + "}";
}

std::string asepriteArray()
{
    return std::string(R"({"frames": [{"filename": "a", )") + scAsepriteFrames[0] +
           R"(}, {"filename": "b", )" + scAsepriteFrames[1] + R"(}, {"filename": "c", )" +
           scAsepriteFrames[2] + "}], " + asepriteMeta("reverse") + "}";
}

const char* const scPlain = R"("frame": {"x": 0, "y": 0, "w": 4, "h": 4})";
const char* const scRotated = R"("frame": {"x": 16, "y": 0, "w": 4, "h": 4}, "rotated": true)";
const char* const scTrimmed = R"("frame": {"x": 12, "y": 0, "w": 2, "h": 2}, "trimmed": true,
    "spriteSourceSize": {"x": 2, "y": 2, "w": 2, "h": 2}, "sourceSize": {"w": 4, "h": 4})";
const char* const scPackerMeta = R"("meta": {"app": "https://www.codeandweb.com/texturepacker",
    "image": "sheet.png", "size": {"w": 20, "h": 4}})";

std::string packerHash()
{
    return std::string(R"({"frames": {"p_1.png": {)") + scPlain + R"(}, "p_2.png": {)" + scRotated +
           R"(}, "p_3.png": {)" + scTrimmed + "}}, " + scPackerMeta + "}";
}

std::string packerArray()
{
    return std::string(R"({"frames": [{"filename": "a", )") + scPlain + R"(}, {"filename": "t", )" +
           scTrimmed + R"(}, {"filename": "r", )" + scRotated +
           R"(}], "animations": {"p": ["r", "t", "a"]}, )" + scPackerMeta + "}";
}

json gridLayouts(const std::string& pose)
{
    return json{{"G", {{"cols", 5}, {"rows", 1}, {"poses", {{"p", json::parse(pose)}}}}}};
}

struct Case
{
    const char* name;
    json layouts;            ///< the layout document (grid kinds)
    std::string description; ///< the sheet's own description (imported kinds)
    int frameSpeed;
    /// The entries in play order: one cycle of a looping pose, the whole play otherwise.
    std::vector<int> order;
    /// The sheet place each entry of the pose shows.
    std::vector<int> places;
    /// The cell each entry of the pose numbers.
    std::vector<int> cells;
    std::vector<int> delays; ///< the export's, in hundredths
    bool loop;
    /// The onion skin's neighbours of the first position (-1 for none).
    long long previous;
    long long next;
};

std::vector<Case> cases()
{
    const char* timed = R"({"frames": [0, 1, 2], "durations": [100, 200, 100], )";
    return {
        {"grid",
         gridLayouts(R"({"frames": [0, 1, 2], "loop": true})"),
         "",
         10,
         {0, 1, 2},
         {0, 1, 2},
         {0, 1, 2},
         {10, 10, 10},
         true,
         2,
         1},
        {"timed grid forward",
         gridLayouts(std::string(timed) + R"("loop": false})"),
         "",
         10,
         {0, 1, 2},
         {0, 1, 2},
         {0, 1, 2},
         {10, 20, 10},
         false,
         -1,
         1},
        {"timed grid reverse",
         gridLayouts(std::string(timed) + R"("loop": true, "direction": "reverse"})"),
         "",
         10,
         {2, 1, 0},
         {0, 1, 2},
         {0, 1, 2},
         {10, 20, 10},
         true,
         0,
         1},
        {"timed grid ping-pong",
         gridLayouts(std::string(timed) + R"("loop": false, "direction": "pingpong"})"),
         "",
         10,
         {0, 1, 2, 1, 0},
         {0, 1, 2},
         {0, 1, 2},
         {10, 20, 10, 20, 10},
         false,
         -1,
         1},
        {"timed grid ping-pong reversed",
         gridLayouts(std::string(timed) + R"("loop": true, "direction": "pingpong_reverse"})"),
         "",
         10,
         {2, 1, 0, 1},
         {0, 1, 2},
         {0, 1, 2},
         {10, 20, 10, 20},
         true,
         1,
         1},
        {"Aseprite hash, trimmed",
         json::object(),
         asepriteHash(),
         10,
         {0, 1, 2},
         {0, 3, 2},
         {0, 1, 2},
         {10, 5, 15},
         true,
         2,
         1},
        {"Aseprite array, trimmed, reversed",
         json::object(),
         asepriteArray(),
         10,
         {2, 1, 0},
         {0, 3, 2},
         {0, 1, 2},
         {15, 5, 10},
         true,
         0,
         1},
        {"TexturePacker hash, rotated and trimmed",
         json::object(),
         packerHash(),
         10,
         {0, 1, 2},
         {0, 4, 3},
         {0, 1, 2},
         {10, 10, 10},
         true,
         2,
         1},
        {"TexturePacker array, rotated and trimmed",
         json::object(),
         packerArray(),
         10,
         {0, 1, 2},
         {4, 3, 0},
         {2, 1, 0},
         {10, 10, 10},
         true,
         2,
         1},
    };
}

Animation animationOf(const Case& c)
{
    Animation animation(c.layouts, c.frameSpeed);
    std::string style = "G";
    if (!c.description.empty())
    {
        style = "sheet";
        animation.setImportedStyles(json{
            {style, sheetImport::importDescription("sheet.json", "sheet.png", c.description)}});
    }
    animation.restoreSelection(0, 0, style, "p");
    return animation;
}

// The entries shown, one per change, over ten seconds of steps; `entry` tells the shown one.
template <typename Step, typename Entry> std::vector<int> changes(Step step, Entry entry)
{
    std::vector<int> shown{entry()};
    for (int i = 0; i < 600; ++i)
    {
        step();
        if (entry() != shown.back())
            shown.push_back(entry());
    }
    return shown;
}

// What playing `order` shows over `count` changes: the cycle again and again when it loops, the
// play once otherwise.
std::vector<int> expectedChanges(const std::vector<int>& order, bool loop, std::size_t count)
{
    if (!loop)
        return order;
    std::vector<int> shown;
    for (std::size_t i = 0; i < count; ++i)
        shown.push_back(order[i % order.size()]);
    return shown;
}

} // namespace

TEST(PoseKinds, EveryToolWalksAndDrawsEveryKindOfPoseAlike)
{
    const sf::Image sheet = sheetImage();
    for (const Case& c : cases())
    {
        SCOPED_TRACE(c.name);
        Animation animation = animationOf(c);
        ASSERT_EQ(animation.unplayableNote(), "");
        ASSERT_TRUE(animation.hasPose());
        ASSERT_EQ(animation.frameCount(), c.places.size());

        // Playback over time.
        std::vector<int> played =
            changes([&] { animation.update(test::scStep); }, [&] { return animation.frame(); });
        const std::size_t shown = std::min<std::size_t>(played.size(), 2 * c.order.size());
        played.resize(shown);
        EXPECT_EQ(played, expectedChanges(c.order, c.loop, shown)) << "playback";
        EXPECT_EQ(animation.isPaused(), !c.loop);

        // The all-poses view: its clock walks the pose as playback does.
        Animation again = animationOf(c);
        Canvas canvas(1, sf::Color::Black);
        CloseLook look(again, canvas);
        look.setAllPoses(true);
        std::vector<int> tiled =
            changes([&] { look.update(test::scStep); }, [&] { return look.allPosesFrame(0); });
        tiled.resize(std::min(tiled.size(), shown));
        EXPECT_EQ(tiled, expectedChanges(c.order, c.loop, shown)) << "all poses";

        // The onion skin's neighbours of the first position.
        const PlayedPose& pose = *animation.playedPose();
        const Neighbours around = neighboursAt(pose, 0);
        EXPECT_EQ(around.previous, c.previous) << "onion skin";
        EXPECT_EQ(around.next, c.next) << "onion skin";

        // The Sheet view numbers the cells in play order.
        std::vector<int> cells;
        for (int entry : c.order)
            cells.push_back(c.cells[static_cast<std::size_t>(entry)]);
        EXPECT_EQ(animation.playedCells(), cells) << "Sheet view";

        // The export: the frames in play order, each drawn upright at its place in its whole
        // frame, with the pose's delays.
        test::TempDir dir;
        const ExportResult result =
            exportPose(animation, sheet, GifLook{}, dir.file("p.gif"), false);
        ASSERT_TRUE(result.written) << result.message;
        const std::optional<test::GifContents> gif = test::readGif(dir.file("p.gif"));
        ASSERT_TRUE(gif.has_value());
        EXPECT_EQ(gif->delays, c.delays) << "export delays";
        EXPECT_EQ(gif->loopsForever, c.loop);
        ASSERT_EQ(gif->frames.size(), c.order.size());
        for (std::size_t i = 0; i < c.order.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "exported frame " << i);
            const int place = c.places[static_cast<std::size_t>(c.order[i])];
            const sf::Image& frame = gif->frames[i];
            ASSERT_EQ(frame.getSize(), sf::Vector2u(4, 4));
            EXPECT_EQ(frame.getPixel(3, 3), scPlaceColors[place]);
            if (place == 3)
                EXPECT_EQ(frame.getPixel(0, 0).a, 0) << "the trimmed image sits at (2, 2)";
            else
                EXPECT_EQ(frame.getPixel(0, 0), sf::Color::White) << "drawn upright";
        }
    }
}
