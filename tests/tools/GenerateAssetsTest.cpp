// Checks the generated assets and the committed sheet layouts as the program
// will meet them: files it loads by fixed path, the example folder it opens by
// default, and the archive it can mount instead.
//
// Which example sheets belong to which layout style follows a naming rule: a
// sheet belongs to the style whose name, in lower case and followed by '_',
// starts the file name ("character_knight.png" is a "Character" sheet).

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <physfs.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quelvo
{
namespace
{

namespace fs = std::filesystem;

// MURVANE_ASSETS comes from the build and must expand to something a path can be built from.
const fs::path scAssets = MURVANE_ASSETS;
// Must stay below scAssets, because objects at namespace scope in one source file are initialised
// in the order they are defined.
const fs::path scExamples = scAssets / "textures" / "examples";

std::string lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold in a non-ASCII name.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// The example folder as the program lists it: names containing .png, .jpg or
/// .bmp in any case, in ascending byte order.
std::vector<std::string> exampleFiles()
{
    std::vector<std::string> names;
    // A missing folder makes the iterator throw, which fails the calling test rather than giving
    // an empty list.
    for (const fs::directory_entry& entry : fs::directory_iterator(scExamples))
    {
        const std::string name = entry.path().filename().string();
        // Folded only for the extension search; the name is returned with its own case. The
        // extension may stand anywhere in the name, so "a.PNG.bak" is listed too.
        const std::string folded = lower(name);
        if (folded.find(".png") != std::string::npos || folded.find(".jpg") != std::string::npos ||
            folded.find(".bmp") != std::string::npos)
            names.push_back(name);
    }
    // Directory iteration has no defined order. Sorting makes front() the same file on each run;
    // upper-case letters sort before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

// Parsing throws on a missing or malformed file, so a caller never goes on with partial layouts.
nlohmann::json readLayouts()
{
    std::ifstream in(scAssets / "data" / "layouts.json");
    return nlohmann::json::parse(in);
}

/// The style a sheet belongs to by the naming rule above; empty when none.
std::string styleOf(const nlohmann::json& layouts, const std::string& fileName)
{
    // rfind with position 0 tests only the start of the name. The style name is folded but the
    // file name is not, so "character_knight.png" matches "Character" and "Character_knight.png"
    // does not.
    for (const auto& style : layouts.items())
        if (fileName.rfind(lower(style.key()) + "_", 0) == 0)
            return style.key();
    return "";
}

/// Pixels of one cell, for telling pictures apart.
std::vector<sf::Color> cellPixels(const sf::Image& sheet, int cols, int rows, int cell)
{
    // cols and rows must be at least 1, and cell must lie in 0 to cols * rows - 1, since
    // sf::Image::getPixel does no bounds check. Integer division ignores leftover pixels at the
    // right and bottom edge.
    const unsigned w = sheet.getSize().x / static_cast<unsigned>(cols);
    const unsigned h = sheet.getSize().y / static_cast<unsigned>(rows);
    // Cells are numbered row by row. On a 256 x 160 sheet of 8 x 5 cells, cell 10 starts at left
    // 64 (10 % 8 = 2) and top 32 (10 / 8 = 1).
    const unsigned left = static_cast<unsigned>(cell % cols) * w;
    const unsigned top = static_cast<unsigned>(cell / cols) * h;
    std::vector<sf::Color> pixels;
    for (unsigned y = top; y < top + h; ++y)
        for (unsigned x = left; x < left + w; ++x)
            pixels.push_back(sheet.getPixel(x, y));
    return pixels;
}

// Any alpha above 0 counts, however faint; an empty list gives false.
bool hasVisiblePixel(const std::vector<sf::Color>& pixels)
{
    return std::any_of(pixels.begin(), pixels.end(), [](sf::Color c) { return c.a > 0; });
}

// --- Images and sounds loaded by fixed path --------------------------------

struct ImageCase
{
    const char* path;
    unsigned width; // 0: any size
    // Compared only when width is not 0, so a 0 width switches off both size checks.
    unsigned height;
};

class FixedImage : public ::testing::TestWithParam<ImageCase>
{
};

TEST_P(FixedImage, LoadsWithTransparentCornersAndVisibleContent)
{
    const ImageCase& c = GetParam();
    sf::Image image;
    // Must stop the test on failure: an image of size 0 would make size.x - 1 below wrap round to
    // a huge coordinate.
    ASSERT_TRUE(image.loadFromFile((scAssets / c.path).string())) << c.path;
    const sf::Vector2u size = image.getSize();
    if (c.width != 0)
    {
        EXPECT_EQ(size.x, c.width);
        EXPECT_EQ(size.y, c.height);
    }
    // Shown over a dark panel or a black window: the background must not show as a box.
    EXPECT_EQ(image.getPixel(0, 0).a, 0);
    EXPECT_EQ(image.getPixel(size.x - 1, size.y - 1).a, 0);
    // One fully opaque pixel is enough and ends both loops; a picture made only of translucent
    // pixels fails.
    bool visible = false;
    for (unsigned y = 0; y < size.y && !visible; ++y)
        for (unsigned x = 0; x < size.x && !visible; ++x)
            visible = image.getPixel(x, y).a == 255;
    EXPECT_TRUE(visible) << c.path << " has no opaque pixel";
}

INSTANTIATE_TEST_SUITE_P(GeneratedAssets, FixedImage,
                         ::testing::Values(ImageCase{"textures/icon.png", 64, 64},
                                           ImageCase{"textures/play.png", 32, 32},
                                           ImageCase{"textures/pause.png", 32, 32},
                                           ImageCase{"textures/quelvo.png", 0, 0},
                                           ImageCase{"textures/ostrel.png", 0, 0}));

TEST(GeneratedAssets, LogosHaveTheSameSize)
{
    // The engine logo is drawn through the studio logo's texture rectangle.
    sf::Image studio;
    sf::Image engine;
    ASSERT_TRUE(studio.loadFromFile((scAssets / "textures/quelvo.png").string()));
    ASSERT_TRUE(engine.loadFromFile((scAssets / "textures/ostrel.png").string()));
    EXPECT_EQ(studio.getSize(), engine.getSize());
    // Centred in the 1280 x 720 window with a caption line below its lower edge.
    EXPECT_LE(studio.getSize().x, 1280u);
    // 360 is the window's middle row, and 60 rows are kept for the caption. A logo 256 high needs
    // 360 + 128 + 60 = 548 of the 720 rows.
    EXPECT_LE(360u + studio.getSize().y / 2u + 60u, 720u) << "no room left for the caption";
}

class Chime : public ::testing::TestWithParam<const char*>
{
};

TEST_P(Chime, IsShortUnclippedAndStartsAtOnce)
{
    sf::InputSoundFile file;
    ASSERT_TRUE(file.openFromFile((scAssets / GetParam()).string()));
    EXPECT_LT(file.getDuration().asSeconds(), 2.f);
    EXPECT_GT(file.getDuration().asSeconds(), 0.3f);
    // The sample count covers all channels together, so the buffer needs no further factor.
    std::vector<sf::Int16> samples(static_cast<std::size_t>(file.getSampleCount()));
    ASSERT_EQ(file.read(samples.data(), samples.size()), samples.size());

    // The threshold is about a tenth of full scale. std::abs works on int here, so even -32768 has
    // a valid magnitude.
    const auto loud = std::find_if(samples.begin(), samples.end(),
                                   [](sf::Int16 s) { return std::abs(s) > 3000; });
    ASSERT_NE(loud, samples.end()) << "silent";
    // Samples of the channels are interleaved, so the index is divided by rate times channels. In
    // a 44100 Hz mono file, index 441 is 0.01 s.
    const double onsetSeconds = static_cast<double>(loud - samples.begin()) /
                                (file.getSampleRate() * file.getChannelCount());
    EXPECT_LT(onsetSeconds, 0.02);
    // Compares magnitudes so that a deep negative swing counts as the peak. The generator scales
    // to at most 0.7 of full scale, about 22937, well under the limit.
    const int peak = std::abs(*std::max_element(samples.begin(), samples.end(),
                                                [](sf::Int16 a, sf::Int16 b)
                                                { return std::abs(a) < std::abs(b); }));
    EXPECT_LT(peak, 32000) << "clipped";
}

INSTANTIATE_TEST_SUITE_P(GeneratedAssets, Chime,
                         ::testing::Values("audio/sfx/loading.wav", "audio/sfx/ostrel.wav"));

// --- Sheet layouts and example sheets ---------------------------------------

TEST(SheetLayouts, DefaultSelectionPlaysALoopingWalkOfTheFirstSheet)
{
    // A first start selects style 0, pose 7 and the first file of the folder.
    const nlohmann::json layouts = readLayouts();
    ASSERT_TRUE(layouts.is_object());
    ASSERT_GE(layouts.size(), 2u);
    // nlohmann::json keeps object keys sorted by name by default, so style 0 and pose 7 are
    // positions in name order, not in the order of the file. Adding or renaming a key can shift
    // them.
    const auto style = layouts.items().begin();
    const nlohmann::json& poses = style.value().at("poses");
    // Guards the advance by 7 below, which would otherwise run past the end.
    ASSERT_GE(poses.size(), 8u);
    auto pose = poses.items().begin();
    std::advance(pose, 7);
    EXPECT_NE(pose.key().find("walk"), std::string::npos) << pose.key();
    EXPECT_TRUE(pose.value().at("loop").get<bool>());

    const std::vector<std::string> files = exampleFiles();
    ASSERT_FALSE(files.empty());
    // The first style and the first file are picked separately, so they match only if the names
    // sort suitably on both sides.
    EXPECT_EQ(styleOf(layouts, files.front()), style.key()) << files.front();
    sf::Image sheet;
    ASSERT_TRUE(sheet.loadFromFile((scExamples / files.front()).string()));
    const int cols = style.value().at("cols").get<int>();
    const int rows = style.value().at("rows").get<int>();
    const std::vector<int> frames = pose.value().at("frames").get<std::vector<int>>();
    ASSERT_GE(frames.size(), 2u);
    // Compares each frame with all earlier ones. The range checks come first because cellPixels
    // relies on them; frames[j] passed them in an earlier round. A cell listed twice, as in 0, 1,
    // 0, fails as well.
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        ASSERT_GE(frames[i], 0);
        ASSERT_LT(frames[i], cols * rows);
        // A walk whose pictures repeat would look frozen.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(cellPixels(sheet, cols, rows, frames[i]) ==
                         cellPixels(sheet, cols, rows, frames[j]))
                << "frames " << j << " and " << i << " show the same picture";
    }
}

TEST(SheetLayouts, EveryPoseFitsEverySheetOfItsStyle)
{
    const nlohmann::json layouts = readLayouts();
    const std::vector<std::string> files = exampleFiles();
    // Gets one entry per sheet, for the reverse check after the loop.
    std::vector<std::string> stylesWithSheets;
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        const std::string styleName = styleOf(layouts, file);
        ASSERT_FALSE(styleName.empty()) << "no style for this sheet";
        stylesWithSheets.push_back(styleName);
        const nlohmann::json& style = layouts.at(styleName);
        const int cols = style.at("cols").get<int>();
        const int rows = style.at("rows").get<int>();
        // Both must be known to be positive before the remainders and cellPixels divide by them.
        ASSERT_GE(cols, 1);
        ASSERT_GE(rows, 1);

        sf::Image sheet;
        ASSERT_TRUE(sheet.loadFromFile((scExamples / file).string()));
        EXPECT_LT(sheet.getSize().x, 512u);
        EXPECT_LT(sheet.getSize().y, 512u);
        // An enlarged effects sheet is 384 pixels wide with 6 columns, so each cell is exactly 64
        // wide and the remainder is 0.
        EXPECT_EQ(sheet.getSize().x % static_cast<unsigned>(cols), 0u) << "cells cut unevenly";
        EXPECT_EQ(sheet.getSize().y % static_cast<unsigned>(rows), 0u) << "cells cut unevenly";

        for (const auto& pose : style.at("poses").items())
        {
            SCOPED_TRACE(pose.key());
            ASSERT_TRUE(pose.value().at("loop").is_boolean());
            const std::vector<int> frames = pose.value().at("frames").get<std::vector<int>>();
            ASSERT_FALSE(frames.empty());
            for (int cell : frames)
            {
                // For a sheet of 6 x 2 cells the valid numbers are 0 to 11; a number outside would
                // read beyond the image.
                ASSERT_GE(cell, 0);
                ASSERT_LT(cell, cols * rows);
                EXPECT_TRUE(hasVisiblePixel(cellPixels(sheet, cols, rows, cell)))
                    << "cell " << cell << " is empty";
            }
        }
    }
    // The other direction: a style added to the layouts without a matching example sheet fails
    // here.
    for (const auto& style : layouts.items())
        EXPECT_GE(std::count(stylesWithSheets.begin(), stylesWithSheets.end(), style.key()), 1)
            << style.key() << " has no example sheet";
}

// --- The example archive ----------------------------------------------------

/// Gives the test PhysicsFS to itself and puts back what it found.
class PhysfsSession
{
public:
    // PhysicsFS state is global to the process. mOwnInit records whether this object has to start
    // the library, and so whether it must also shut it down.
    PhysfsSession() : mOwnInit(PHYSFS_isInit() == 0)
    {
        if (mOwnInit)
            PHYSFS_init(nullptr);
        char** paths = PHYSFS_getSearchPath();
        for (char** p = paths; p && *p; ++p)
            mSaved.emplace_back(*p);
        PHYSFS_freeList(paths);
        // With the search path emptied, a later listing of "/" shows only what the test mounts,
        // not a merge with earlier mounts.
        for (const std::string& p : mSaved)
            PHYSFS_unmount(p.c_str());
    }

    // Unmounts whatever is mounted at this point, then restores the saved paths. The names are
    // copied first so that the list can be freed before the path changes.
    ~PhysfsSession()
    {
        char** paths = PHYSFS_getSearchPath();
        std::vector<std::string> current;
        for (char** p = paths; p && *p; ++p)
            current.emplace_back(*p);
        PHYSFS_freeList(paths);
        for (const std::string& p : current)
            PHYSFS_unmount(p.c_str());
        // The last argument, 1, appends, so the saved entries regain their search order.
        for (const std::string& p : mSaved)
            PHYSFS_mount(p.c_str(), nullptr, 1);
        if (mOwnInit)
            PHYSFS_deinit();
    }

    // A copy would restore the paths and shut the library down a second time.
    PhysfsSession(const PhysfsSession&) = delete;
    PhysfsSession& operator=(const PhysfsSession&) = delete;

private:
    bool mOwnInit;
    std::vector<std::string> mSaved;
};

// Binary mode keeps the bytes unchanged for comparison. A file that cannot be opened gives an
// empty vector.
std::vector<char> readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ExampleArchive, MountsAndHoldsCopiesOfExampleSheets)
{
    const fs::path archive = scAssets / "textures" / "examples.zip";
    ASSERT_TRUE(fs::exists(archive));
    const nlohmann::json layouts = readLayouts();
    // Declared before the mount so that its destructor removes the archive even when an ASSERT
    // leaves the test early.
    PhysfsSession session;
    ASSERT_NE(PHYSFS_mount(archive.string().c_str(), nullptr, 1), 0)
        << PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());

    char** names = PHYSFS_enumerateFiles("/");
    std::vector<std::string> entries;
    for (char** n = names; n && *n; ++n)
        entries.emplace_back(*n);
    PHYSFS_freeList(names);
    ASSERT_GE(entries.size(), 2u);

    for (const std::string& name : entries)
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(styleOf(layouts, name).empty());
        PHYSFS_File* file = PHYSFS_openRead(name.c_str());
        ASSERT_NE(file, nullptr);
        std::vector<char> bytes(static_cast<std::size_t>(PHYSFS_fileLength(file)));
        const PHYSFS_sint64 read =
            PHYSFS_readBytes(file, bytes.data(), static_cast<PHYSFS_uint64>(bytes.size()));
        // Closed before the next ASSERT can return: PhysicsFS refuses to unmount an archive that
        // still has open files.
        PHYSFS_close(file);
        ASSERT_EQ(read, static_cast<PHYSFS_sint64>(bytes.size()));
        EXPECT_EQ(bytes, readWhole(scExamples / name)) << "not a copy of the example sheet";
        sf::Image image;
        EXPECT_TRUE(image.loadFromMemory(bytes.data(), bytes.size()));
    }
}

TEST(ExampleArchive, PassesAnIndependentIntegrityCheck)
{
    // 7-Zip reads the central directory and verifies every entry's CRC-32.
    const fs::path archive = scAssets / "textures" / "examples.zip";
    const std::string command = "7z t -bso0 -bsp0 '" + archive.string() + "' >/dev/null 2>&1";
    // Needs a 7z command on the path; a missing tool also gives a non-zero status and fails the
    // test.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
} // namespace quelvo
