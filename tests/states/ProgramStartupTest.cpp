// Starts the built program as a user does and checks what its first seconds show and play, and
// what it leaves in its settings files. Exact step counts are proven in-process; these runs share
// a slow machine, so times here are rough and only order and content are held tightly.
#include "support/ProgramHarness.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programStartupTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

const std::string scAdventurerTitle = "Murvane - character_adventurer.png";
const sf::Color scWindowColor(50, 40, 80);
const sf::Color scDefaultBackground(128, 200, 196);
const sf::Vector2i scWindowCentre(640, 360);

/// The settings file a run leaves with the defaults, byte for byte; `animatorRan` when the animator
/// came up on the example sheet and stored the names of what it showed.
std::string defaultSettingsText(bool skipLogos, bool animatorRan = false)
{
    const auto name = [&](const char* value) { return animatorRan ? value : ""; };
    return std::string("{\n"
                       "  \"alignToPivot\": false,\n"
                       "  \"allPoses\": false,\n"
                       "  \"background\": {\n"
                       "    \"b\": 196,\n"
                       "    \"g\": 200,\n"
                       "    \"r\": 128\n"
                       "  },\n"
                       "  \"boxes\": false,\n"
                       "  \"checkerboard\": false,\n"
                       "  \"exportScale\": 1,\n"
                       "  \"filePath\": \"textures/examples\",\n"
                       "  \"filterText\": \"\",\n"
                       "  \"flipHorizontal\": false,\n"
                       "  \"flipVertical\": false,\n"
                       "  \"frameSpeed\": 6,\n"
                       "  \"onionOpacity\": 30,\n"
                       "  \"onionSkin\": false,\n"
                       "  \"pixelGrid\": false,\n"
                       "  \"playbackSpeed\": 100,\n"
                       "  \"selectedFile\": 0,\n"
                       "  \"selectedFileName\": \"") +
           name("character_adventurer.png") +
           "\",\n"
           "  \"selectedPose\": 7,\n"
           "  \"selectedPoseName\": \"" +
           name("walk_down") +
           "\",\n"
           "  \"selectedStyle\": 0,\n"
           "  \"selectedStyleName\": \"" +
           name("Character") +
           "\",\n"
           "  \"skipLogos\": " +
           (skipLogos ? "true" : "false") +
           ",\n"
           "  \"zoomLevel\": 4\n"
           "}\n";
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// --- what the window shows -------------------------------------------------------------------

enum class Screen
{
    Black,
    StudioLogo,
    EngineLogo,
    Animator,
    Other
};

const char* nameOf(Screen screen)
{
    switch (screen)
    {
    case Screen::Black:
        return "black";
    case Screen::StudioLogo:
        return "studio";
    case Screen::EngineLogo:
        return "engine";
    case Screen::Animator:
        return "animator";
    default:
        return "other";
    }
}

sf::Image loadImage(const fs::path& file)
{
    sf::Image image;
    if (!image.loadFromFile(file.string()))
        throw std::runtime_error("cannot load " + file.string());
    return image;
}

/// Tells the screens of a start apart: the logos by their own pixels, drawn centred in the window.
class ScreenReader
{
public:
    ScreenReader()
        : mStudio(loadImage(defaultAssets() / "textures/quelvo.png")),
          mEngine(loadImage(defaultAssets() / "textures/ostrel.png"))
    {
    }

    Screen read(const sf::Image& shot) const
    {
        if (isBlack(shot))
            return Screen::Black;
        if (logoMatch(shot, mStudio) > 0.9)
            return Screen::StudioLogo;
        if (logoMatch(shot, mEngine) > 0.9)
            return Screen::EngineLogo;
        if (colorNear(shot.getPixel(965, 360), scWindowColor) &&
            colorNear(shot.getPixel(4, 4), scDefaultBackground) &&
            colorNear(shot.getPixel(955, 715), scDefaultBackground))
            return Screen::Animator;
        return Screen::Other;
    }

    /// The logos' lower edge in the window, where the captions begin.
    int logoBottom() const { return scWindowCentre.y + static_cast<int>(mStudio.getSize().y) / 2; }

    const sf::Image& studio() const { return mStudio; }
    const sf::Image& engine() const { return mEngine; }

    static bool isBlack(const sf::Image& shot)
    {
        for (unsigned y = 0; y < shot.getSize().y; y += 8)
            for (unsigned x = 0; x < shot.getSize().x; x += 8)
                if (!colorNear(shot.getPixel(x, y), sf::Color::Black, 2))
                    return false;
        return true;
    }

    /// The share of the logo's opaque pixels that `shot` shows unchanged, the logo centred.
    static double logoMatch(const sf::Image& shot, const sf::Image& logo)
    {
        const sf::Vector2u size = logo.getSize();
        const unsigned left = static_cast<unsigned>(scWindowCentre.x) - size.x / 2;
        const unsigned top = static_cast<unsigned>(scWindowCentre.y) - size.y / 2;
        int opaque = 0;
        int same = 0;
        for (unsigned y = 0; y < size.y; y += 3)
            for (unsigned x = 0; x < size.x; x += 3)
            {
                const sf::Color expected = logo.getPixel(x, y);
                if (expected.a < 250)
                    continue;
                ++opaque;
                if (colorNear(shot.getPixel(left + x, top + y), expected, 10))
                    ++same;
            }
        return opaque == 0 ? 0.0 : static_cast<double>(same) / opaque;
    }

private:
    sf::Image mStudio;
    sf::Image mEngine;
};

/// The bounding box of light grey-to-white ink below `top` (the caption and its smoothed edges).
sf::IntRect whiteInkBelow(const sf::Image& shot, int top)
{
    int left = INT32_MAX;
    int right = -1;
    int upper = INT32_MAX;
    int lower = -1;
    for (unsigned y = static_cast<unsigned>(top); y < shot.getSize().y; ++y)
        for (unsigned x = 0; x < shot.getSize().x; ++x)
        {
            const sf::Color c = shot.getPixel(x, y);
            const int low = std::min({c.r, c.g, c.b});
            const int high = std::max({c.r, c.g, c.b});
            if (low < 96 || high - low > 12)
                continue;
            left = std::min(left, static_cast<int>(x));
            right = std::max(right, static_cast<int>(x));
            upper = std::min(upper, static_cast<int>(y));
            lower = std::max(lower, static_cast<int>(y));
        }
    if (right < 0)
        return {};
    return {left, upper, right - left + 1, lower - upper + 1};
}

bool hasPureWhite(const sf::Image& shot, const sf::IntRect& area)
{
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x)
            if (colorNear(shot.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)),
                          sf::Color::White, 4))
                return true;
    return false;
}

/// Checks a logo screen's caption: white, centred under the logo, its top at the logo's lower
/// edge (a glyph's ink starts a little below the text's top). Returns the caption's width.
int expectCaptionUnderLogo(const sf::Image& shot, int logoBottom, const char* which)
{
    const sf::IntRect ink = whiteInkBelow(shot, logoBottom);
    EXPECT_GT(ink.width, 60) << which << " caption missing";
    EXPECT_GE(ink.top, logoBottom) << which;
    EXPECT_LE(ink.top, logoBottom + 16) << which;
    EXPECT_LE(ink.height, 60) << which;
    const double centre = ink.left + (ink.width - 1) * 0.5;
    EXPECT_NEAR(centre, scWindowCentre.x, 3.0) << which;
    EXPECT_TRUE(hasPureWhite(shot, ink)) << which << " caption is not white";
    return ink.width;
}

struct Sample
{
    double at; ///< seconds since the program was started
    Screen screen;
};

std::string describe(const std::vector<Sample>& samples)
{
    std::ostringstream text;
    Screen last = Screen::Other;
    bool first = true;
    for (const Sample& sample : samples)
    {
        if (first || sample.screen != last)
            text << (first ? "" : ", ") << nameOf(sample.screen) << '@' << sample.at;
        last = sample.screen;
        first = false;
    }
    return text.str();
}

// --- what the program plays ------------------------------------------------------------------

struct Stretch
{
    double start;
    double end;
};

/// Stretches of sound in 10 ms blocks: a stretch ends once `gap` seconds pass without a block
/// louder than `threshold`. A quiet tail inside a sound is shorter than the gap between sounds.
std::vector<Stretch> soundStretches(const WaveData& wave, float threshold = 0.02f,
                                    double gap = 0.25)
{
    const double block = 0.01;
    const double length =
        wave.sampleRate == 0 ? 0.0 : static_cast<double>(wave.frames()) / wave.sampleRate;
    std::vector<Stretch> stretches;
    for (double at = 0.0; at + block <= length; at += block)
    {
        if (wave.peak(at, at + block) <= threshold)
            continue;
        if (stretches.empty() || at - stretches.back().end > gap)
            stretches.push_back({at, at + block});
        else
            stretches.back().end = at + block;
    }
    return stretches;
}

double waveSeconds(const std::optional<WaveData>& wave)
{
    return wave && wave->sampleRate != 0 ? static_cast<double>(wave->frames()) / wave->sampleRate
                                         : 0.0;
}

/// How long the sound file is heard, measured as the captured sound is.
double audibleLength(const fs::path& file)
{
    const std::optional<WaveData> wave = readWave(file);
    if (!wave)
        throw std::runtime_error("cannot read " + file.string());
    const std::vector<Stretch> stretches = soundStretches(*wave);
    if (stretches.size() != 1)
        throw std::runtime_error("not one sound in " + file.string());
    return stretches.front().end - stretches.front().start;
}

/// Waits until the recording has stopped growing: the program has closed its sound device.
/// How long it is then depends on when the device opened, which a busy machine delays (by
/// 0.3 s and more); what is heard in it, and where, is for the caller to check.
bool waitForWaveToEnd(const ProgramRun& run)
{
    // Unchanged over three looks 250 ms apart: a recording thread that a busy machine holds up
    // for a moment has not ended.
    double before = -1.0;
    int unchanged = 0;
    return waitFor(
        [&]
        {
            const double now = waveSeconds(readWave(run.audioFile()));
            unchanged = now > 0.0 && now == before ? unchanged + 1 : 0;
            before = now;
            return unchanged >= 3;
        },
        Milliseconds(30000), Milliseconds(250));
}

std::string describe(const std::vector<Stretch>& stretches)
{
    std::ostringstream text;
    for (const Stretch& stretch : stretches)
        text << '[' << stretch.start << ", " << stretch.end << "] ";
    return text.str();
}

// --- the style file --------------------------------------------------------------------------

/// Checks json/imgui.json holds every io key, every style key and all 42 colours.
void expectCompleteStyleFile(const std::optional<std::string>& text)
{
    ASSERT_TRUE(text) << "json/imgui.json was not written";
    const json document = json::parse(*text);
    ASSERT_TRUE(document.is_object());
    EXPECT_EQ(document.size(), 2u) << *text;

    const std::set<std::string> ioKeys = {"font", "fontAllowUserScaling", "fontGlobalScale",
                                          "fontSize", "inifilename"};
    ASSERT_TRUE(document.contains("io"));
    std::set<std::string> foundIo;
    for (const auto& [key, value] : document["io"].items())
        foundIo.insert(key);
    EXPECT_EQ(foundIo, ioKeys);

    const std::set<std::string> numbers = {"alpha",
                                           "windowRounding",
                                           "windowBorderSize",
                                           "childRounding",
                                           "childBorderSize",
                                           "popupRounding",
                                           "popupBorderSize",
                                           "frameRounding",
                                           "frameBorderSize",
                                           "indentSpacing",
                                           "columnsMinSpacing",
                                           "scrollbarSize",
                                           "scrollbarRounding",
                                           "grabMinSize",
                                           "grabRounding",
                                           "curveTessellationTol"};
    const std::set<std::string> flags = {"antiAliasedLines", "antiAliasedFill"};
    const std::set<std::string> pairs = {
        "windowPadding",        "windowMinSize",         "windowTitleAlign",  "framePadding",
        "itemSpacing",          "itemInnerSpacing",      "touchExtraPadding", "buttonTextAlign",
        "displayWindowPadding", "displaySafeAreaPadding"};
    ASSERT_TRUE(document.contains("style"));
    const json& style = document["style"];
    EXPECT_EQ(style.size(), numbers.size() + flags.size() + pairs.size() + 1) << style.dump();
    for (const std::string& key : numbers)
        EXPECT_TRUE(style.contains(key) && style[key].is_number()) << key;
    for (const std::string& key : flags)
        EXPECT_TRUE(style.contains(key) && style[key].is_boolean()) << key;
    for (const std::string& key : pairs)
        EXPECT_TRUE(style.contains(key) && style[key].size() == 2 && style[key]["x"].is_number() &&
                    style[key]["y"].is_number())
            << key;

    ASSERT_TRUE(style.contains("colors") && style["colors"].is_array());
    EXPECT_EQ(style["colors"].size(), 42u);
    for (const json& color : style["colors"])
    {
        ASSERT_EQ(color.size(), 4u) << color.dump();
        for (const char* component : {"x", "y", "z", "w"})
            EXPECT_TRUE(color.contains(component) && color[component].is_number() &&
                        color[component].get<double>() >= 0.0 &&
                        color[component].get<double>() <= 1.0)
                << color.dump();
    }
}

/// The text the settings library reports for `action`'s failure.
template <typename Action> std::string libraryMessage(Action action)
{
    try
    {
        action();
    }
    catch (const json::exception& error)
    {
        return error.what();
    }
    return "(no error)";
}

// --- the tests -------------------------------------------------------------------------------

TEST(ProgramStartup, ClosedDuringTheLogosWritesDefaultSettingsAndTheFullStyle)
{
    const ScreenReader reader;
    ProgramRun run;
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    EXPECT_EQ(run.title(), "Murvane");
    EXPECT_EQ(run.windowSize(), sf::Vector2u(1280, 720));

    // Closed in the middle of the sequence, while the studio logo shows.
    ASSERT_TRUE(waitFor([&] { return reader.read(run.capture()) == Screen::StudioLogo; },
                        Milliseconds(20000), Milliseconds(50)));
    ASSERT_TRUE(run.requestClose());
    const ExitStatus status = run.waitForExit(Milliseconds(30000));
    EXPECT_TRUE(status.exitedWith(0)) << status.exitCode << ' ' << run.standardOutput();

    EXPECT_EQ(run.readFile("json/config.json"), defaultSettingsText(false));
    expectCompleteStyleFile(run.readFile("json/imgui.json"));
}

// Escape or a click while the studio logo shows: the engine logo never comes, the animator does,
// and the next start skips the logos as after a whole sequence.
TEST(ProgramStartup, EscapeOrAClickDuringTheLogosSkipsToTheAnimator)
{
    const ScreenReader reader;
    for (const bool escape : {true, false})
    {
        SCOPED_TRACE(escape ? "Escape" : "click");
        ProgramRun run;
        run.start();
        ASSERT_TRUE(run.waitForWindow()) << run.standardError();
        ASSERT_TRUE(waitFor([&] { return reader.read(run.capture()) == Screen::StudioLogo; },
                            Milliseconds(20000), Milliseconds(20)));
        if (escape)
            run.pressKey("Escape");
        else
            run.click(200, 200);
        std::vector<Screen> seen;
        EXPECT_TRUE(waitFor(
            [&]
            {
                seen.push_back(reader.read(run.capture()));
                return seen.back() == Screen::Animator;
            },
            Milliseconds(30000), Milliseconds(20)));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), Screen::EngineLogo), 0);
        EXPECT_TRUE(run.waitForTitle(scAdventurerTitle));
        ASSERT_TRUE(run.requestClose());
        EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
        EXPECT_EQ(run.readFile("json/config.json"), defaultSettingsText(true, true));
    }
}

// One first start from black to the animator, then the start after it.
TEST(ProgramStartup, FirstStartShowsBothLogosWithTheirSoundsAndNextStartSkipsThem)
{
    const ScreenReader reader;
    ProgramOptions options;
    options.captureAudio = true;

    std::string settings;
    std::string style;
    {
        ProgramRun run(options);
        const Clock::time_point started = Clock::now();
        run.start();
        ASSERT_TRUE(run.waitForWindow()) << run.standardError();

        std::vector<Sample> samples;
        std::optional<sf::Image> studioShot;
        std::optional<sf::Image> engineShot;
        while (secondsSince(started) < 30.0)
        {
            const sf::Image shot = run.capture();
            const Sample sample{secondsSince(started), reader.read(shot)};
            samples.push_back(sample);
            if (sample.screen == Screen::StudioLogo && !studioShot)
                studioShot = shot;
            if (sample.screen == Screen::EngineLogo && !engineShot)
                engineShot = shot;
            if (sample.screen == Screen::Other)
                run.saveCapture(run.path("other.png"));
            if (sample.screen == Screen::Animator)
                break;
        }
        const std::string timeline = describe(samples);

        // Order: black, the studio logo, the engine logo, the animator; the step that hands over
        // draws nothing, so one black frame may show before the animator.
        std::vector<Screen> order;
        for (const Sample& sample : samples)
            if (order.empty() || order.back() != sample.screen)
                order.push_back(sample.screen);
        const std::vector<Screen> expected = {Screen::Black, Screen::StudioLogo, Screen::EngineLogo,
                                              Screen::Animator};
        std::vector<Screen> withoutHandOver = order;
        if (withoutHandOver.size() == 5 && withoutHandOver[3] == Screen::Black)
            withoutHandOver.erase(withoutHandOver.begin() + 3);
        EXPECT_EQ(withoutHandOver, expected)
            << timeline << " (with MURVANE_KEEP_TEST_DIRS set, an unknown screen stays as "
            << run.path("other.png") << ')';

        // Rough times from the first sight of each screen: two seconds per logo.
        const auto firstSeen = [&](Screen screen) -> std::optional<double>
        {
            for (const Sample& sample : samples)
                if (sample.screen == screen)
                    return sample.at;
            return std::nullopt;
        };
        const std::optional<double> studioAt = firstSeen(Screen::StudioLogo);
        const std::optional<double> engineAt = firstSeen(Screen::EngineLogo);
        const std::optional<double> animatorAt = firstSeen(Screen::Animator);
        ASSERT_TRUE(studioAt && engineAt && animatorAt) << timeline;
        EXPECT_NEAR(*engineAt - *studioAt, 2.0, 0.6) << timeline;
        // The engine logo ends with the hand-over: its black step, or the animator. The
        // animator's own first frame may come later on a busy machine (its sheet is opened
        // first), which is no part of the logo's time.
        std::optional<double> engineEnd;
        for (const Sample& sample : samples)
            if (!engineEnd && sample.at > *engineAt && sample.screen != Screen::EngineLogo)
                engineEnd = sample.at;
        ASSERT_TRUE(engineEnd) << timeline;
        EXPECT_NEAR(*engineEnd - *engineAt, 2.0, 0.6) << timeline;

        ASSERT_TRUE(studioShot && engineShot);
        const int studioCaption =
            expectCaptionUnderLogo(*studioShot, reader.logoBottom(), "studio");
        const int engineCaption =
            expectCaptionUnderLogo(*engineShot, reader.logoBottom(), "engine");
        // "Powered by Ostrel" is the longer caption: the text changed with the logo.
        EXPECT_GT(engineCaption, studioCaption + 10);
        // The two logos do not pass for each other.
        EXPECT_LT(ScreenReader::logoMatch(*studioShot, reader.engine()), 0.5);
        EXPECT_LT(ScreenReader::logoMatch(*engineShot, reader.studio()), 0.5);
        EXPECT_TRUE(run.waitForTitle(scAdventurerTitle)) << run.title();

        // The sound device is open while the first screen lives, which ended as the animator
        // showed: the recording's time is the sequence's time, without the process's start-up
        // that the captures above include.
        ASSERT_TRUE(waitForWaveToEnd(run));
        EXPECT_GT(waveSeconds(readWave(run.audioFile())), 4.0) << "open for both logos";
        ASSERT_TRUE(run.requestClose());
        const ExitStatus status = run.waitForExit(Milliseconds(30000));
        EXPECT_TRUE(status.exitedWith(0)) << status.exitCode << ' ' << run.standardOutput();

        const std::optional<WaveData> wave = readWave(run.audioFile());
        ASSERT_TRUE(wave);
        const std::vector<Stretch> sounds = soundStretches(*wave);
        ASSERT_EQ(sounds.size(), 2u) << describe(sounds);
        EXPECT_NEAR(sounds[0].start, 1.0, 0.5) << describe(sounds);
        EXPECT_NEAR(sounds[1].start - sounds[0].start, 2.0, 0.35) << describe(sounds);
        // Each sound is its own file played once, whole: the loading sound, then the engine's.
        EXPECT_NEAR(sounds[0].end - sounds[0].start,
                    audibleLength(defaultAssets() / "audio/sfx/loading.wav"), 0.15)
            << describe(sounds);
        EXPECT_NEAR(sounds[1].end - sounds[1].start,
                    audibleLength(defaultAssets() / "audio/sfx/ostrel.wav"), 0.15)
            << describe(sounds);

        EXPECT_EQ(run.readFile("json/config.json"), defaultSettingsText(true, true));
        settings = run.readFile("json/config.json").value_or("");
        style = run.readFile("json/imgui.json").value_or("");
    }

    // The next start on the same settings goes straight to the animator, silently.
    ProgramRun next(options);
    next.writeFile("json/config.json", settings);
    next.writeFile("json/imgui.json", style);
    const Clock::time_point started = Clock::now();
    next.start();
    ASSERT_TRUE(next.waitForWindow()) << next.standardError();
    std::vector<Sample> samples;
    double recordedBeforeAnimator = 0.0;
    while (secondsSince(started) < 30.0)
    {
        const sf::Image shot = next.capture();
        samples.push_back({secondsSince(started), reader.read(shot)});
        if (samples.back().screen == Screen::Animator)
        {
            recordedBeforeAnimator = waveSeconds(readWave(next.audioFile()));
            break;
        }
    }
    for (const Sample& sample : samples)
        EXPECT_TRUE(sample.screen == Screen::Black || sample.screen == Screen::Animator)
            << describe(samples);
    ASSERT_EQ(samples.back().screen, Screen::Animator) << describe(samples);
    EXPECT_TRUE(next.waitForTitle(scAdventurerTitle)) << next.title();
    // The sequence alone would take five seconds of the recording.
    EXPECT_LT(recordedBeforeAnimator, 3.0);

    ASSERT_TRUE(next.requestClose());
    EXPECT_TRUE(next.waitForExit(Milliseconds(30000)).exitedWith(0)) << next.standardOutput();
    // The sound device closes with the first screen; had the logos played it would have
    // recorded them all. A program that never opens it records nothing at all.
    const std::optional<WaveData> wave = readWave(next.audioFile());
    EXPECT_LT(waveSeconds(wave), 3.0);
    if (wave)
    {
        EXPECT_LT(wave->peak(0.0, waveSeconds(wave)), 0.01f);
    }
    EXPECT_EQ(next.readFile("json/config.json"), settings);
}

TEST(ProgramStartup, RestoresMissingSettingsAndKeepsEverythingElse)
{
    ProgramRun run;
    run.writeFile("json/config.json", R"({
  "filePath": "textures/examples",
  "filterText": "knight",
  "frameSpeed": 9,
  "notes": {"kept": [1, "two", null]},
  "selectedFile": 0,
  "selectedPose": 3,
  "selectedStyle": 0,
  "skipLogos": true,
  "zoomLevel": 2.5
})");
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    // The stored filter and selection pick the knight.
    EXPECT_TRUE(run.waitForTitle("Murvane - character_knight.png")) << run.title();
    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();

    EXPECT_EQ(run.readFile("json/config.json"),
              "{\n"
              "  \"alignToPivot\": false,\n"
              "  \"allPoses\": false,\n"
              "  \"background\": {\n"
              "    \"b\": 196,\n"
              "    \"g\": 200,\n"
              "    \"r\": 128\n"
              "  },\n"
              "  \"boxes\": false,\n"
              "  \"checkerboard\": false,\n"
              "  \"exportScale\": 1,\n"
              "  \"filePath\": \"textures/examples\",\n"
              "  \"filterText\": \"knight\",\n"
              "  \"flipHorizontal\": false,\n"
              "  \"flipVertical\": false,\n"
              "  \"frameSpeed\": 9,\n"
              "  \"notes\": {\n"
              "    \"kept\": [\n"
              "      1,\n"
              "      \"two\",\n"
              "      null\n"
              "    ]\n"
              "  },\n"
              "  \"onionOpacity\": 30,\n"
              "  \"onionSkin\": false,\n"
              "  \"pixelGrid\": false,\n"
              "  \"playbackSpeed\": 100,\n"
              "  \"selectedFile\": 0,\n"
              "  \"selectedFileName\": \"character_knight.png\",\n"
              "  \"selectedPose\": 3,\n"
              "  \"selectedPoseName\": \"attack_up\",\n"
              "  \"selectedStyle\": 0,\n"
              "  \"selectedStyleName\": \"Character\",\n"
              "  \"skipLogos\": true,\n"
              "  \"zoomLevel\": 2\n"
              "}\n");
}

TEST(ProgramStartup, LogoFlagOfTheWrongTypeEndsTheRunWithTheLibrarysReport)
{
    // Written as the program writes, so an untouched file reads back byte for byte.
    const std::string settings = "{\n"
                                 "  \"frameSpeed\": 12,\n"
                                 "  \"skipLogos\": \"yes\",\n"
                                 "  \"zoomLevel\": 3\n"
                                 "}\n";
    const std::string report = libraryMessage([] { return json("yes").get<bool>(); });
    ASSERT_EQ(report.rfind("[json.exception.type_error.302]", 0), 0u) << report;

    ProgramRun run;
    run.writeFile("json/config.json", settings);
    run.start();
    const ExitStatus status = run.waitForExit(Milliseconds(30000));
    EXPECT_TRUE(status.exitedWith(1)) << status.exitCode << ' ' << status.signal;
    EXPECT_NE(run.standardOutput().find("\nEXCEPTION: json/config.json: " + report + "\n"),
              std::string::npos)
        << run.standardOutput();
    EXPECT_EQ(run.readFile("json/config.json"), settings);
}

TEST(ProgramStartup, MissingIconDoesNotStopTheProgram)
{
    ProgramRun run;
    run.removePath("textures/icon.png");
    run.writeFile("json/config.json", "{\"skipLogos\": true}\n");
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    EXPECT_TRUE(run.waitForTitle(scAdventurerTitle)) << run.title();
    const ScreenReader reader;
    EXPECT_TRUE(waitFor([&] { return reader.read(run.capture()) == Screen::Animator; },
                        Milliseconds(10000), Milliseconds(50)));
    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
    EXPECT_EQ(run.readFile("json/config.json"), defaultSettingsText(true, true));
}

} // namespace
} // namespace quelvo::test::programStartupTest
