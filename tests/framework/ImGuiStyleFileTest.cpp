/*
 * Checks how an ImGuiStyle is carried to and from the "style" part of a JSON document. A test
 * usually puts a document in a scratch folder through the fixture, starts from the built-in style,
 * calls read or write, and then looks at both the style fields and the JSON held by the wrapper,
 * because reading also stores the values in use back into the document. Where warnings matter, the
 * capture is created before the read, so that it sees what the read reports. The last test goes
 * one step further and draws with a style that was read.
 */
#include "framework/ImGuiStyleFile.hpp"
#include "support/HeadlessUi.hpp"
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <imgui.h>
#include <limits>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

using nlohmann::json;
using quelvo::JsonFileWrapper;
using quelvo::test::HeadlessUi;
using quelvo::test::TempDir;
using quelvo::test::WarningCapture;
namespace styleFile = quelvo::imguiStyleFile;

namespace
{

// A style document in a scratch folder; no window and no UI context are needed.
class ImGuiStyleFileTest : public testing::Test
{
protected:
    /// A document holding `content`; the previous one is gone, unwritten to.
    JsonFileWrapper& document(const json& content)
    {
        // The old wrapper is destroyed before the file is rewritten, so nothing it does at its end
        // can land on the new content. References returned by earlier calls dangle from here on,
        // so a test must not keep one across a second call.
        mConfig.reset();
        dir.write("imgui.json", content.dump());
        mConfig.emplace(dir.file("imgui.json"));
        return *mConfig;
    }

    // Gives the tests a known starting point: a field that a document leaves alone must still hold
    // its built-in value afterwards.
    static ImGuiStyle builtInStyle()
    {
        ImGuiStyle style;
        styleFile::setBuiltIn(style);
        return style;
    }

    // Declared before the wrapper and therefore destroyed after it, so the folder still exists
    // when the wrapper goes away.
    TempDir dir;

private:
    std::optional<JsonFileWrapper> mConfig;
};

} // namespace

TEST_F(ImGuiStyleFileTest, BuiltInStyleIsWrittenUnderEveryKey)
{
    // Starting from an empty object means that every key found later was put there by write.
    JsonFileWrapper& config = document(json::object());
    styleFile::write(config, builtInStyle());

    // All the numbers here are exact in binary floating point, so a float widened to double equals
    // the parsed value and the whole object can be compared without a tolerance.
    const json expectedStyle = json::parse(R"({
        "alpha": 1.0, "windowPadding": {"x": 8.0, "y": 8.0}, "windowRounding": 7.0,
        "windowBorderSize": 1.0, "windowMinSize": {"x": 32.0, "y": 32.0},
        "windowTitleAlign": {"x": 0.0, "y": 0.5}, "childRounding": 0.0, "childBorderSize": 1.0,
        "popupRounding": 0.0, "popupBorderSize": 1.0, "framePadding": {"x": 4.0, "y": 3.0},
        "frameRounding": 0.0, "frameBorderSize": 0.0, "itemSpacing": {"x": 8.0, "y": 4.0},
        "itemInnerSpacing": {"x": 4.0, "y": 4.0}, "touchExtraPadding": {"x": 0.0, "y": 0.0},
        "indentSpacing": 21.0, "columnsMinSpacing": 6.0, "scrollbarSize": 16.0,
        "scrollbarRounding": 9.0, "grabMinSize": 10.0, "grabRounding": 0.0,
        "buttonTextAlign": {"x": 0.5, "y": 0.5}, "displayWindowPadding": {"x": 20.0, "y": 20.0},
        "displaySafeAreaPadding": {"x": 3.0, "y": 3.0}, "antiAliasedLines": true,
        "antiAliasedFill": true, "curveTessellationTol": 1.25})");
    // A copy, so that erasing the colours below does not change the document itself, whose size is
    // checked afterwards.
    json style = config.getJson()["style"];
    ASSERT_TRUE(style["colors"].is_array());
    // Has to be an ASSERT: the loop below indexes the constant array up to 41, and nlohmann's
    // unchecked access past the end is undefined.
    ASSERT_EQ(style["colors"].size(), 42u);
    const json colors = style["colors"];
    style.erase("colors");
    EXPECT_EQ(style, expectedStyle);
    EXPECT_EQ(config.getJson().size(), 1u) << "only the style part is written";

    // The library's dark scheme, by the names of the file's colour list.
    ImGuiStyle dark;
    // With a style passed in, the library fills that one instead of the current context's, so no
    // context is needed here.
    ImGui::StyleColorsDark(&dark);
    // Pairs a position in the file's list with the library's enumerator. The two are written out
    // side by side so that the file's numbering is pinned even where the enumerator's own number
    // differs.
    const std::pair<int, ImGuiCol> named[] = {{0, ImGuiCol_Text},
                                              {2, ImGuiCol_WindowBg},
                                              {21, ImGuiCol_Button},
                                              {33, ImGuiCol_PlotLines},
                                              {37, ImGuiCol_TextSelectedBg},
                                              {38, ImGuiCol_ModalWindowDimBg},
                                              {41, ImGuiCol_NavWindowingHighlight}};
    for (const auto& [index, color] : named)
    {
        SCOPED_TRACE(index);
        // Widening a float to double is exact, so plain equality shows that the colour was stored
        // without any rounding.
        EXPECT_EQ(colors[index]["x"].get<double>(), static_cast<double>(dark.Colors[color].x));
        EXPECT_EQ(colors[index]["y"].get<double>(), static_cast<double>(dark.Colors[color].y));
        EXPECT_EQ(colors[index]["z"].get<double>(), static_cast<double>(dark.Colors[color].z));
        EXPECT_EQ(colors[index]["w"].get<double>(), static_cast<double>(dark.Colors[color].w));
    }
}

TEST_F(ImGuiStyleFileTest, KeyRangesHoldTheirBuiltInValues)
{
    std::set<std::string> keys;
    for (const auto& range : styleFile::keyRanges())
    {
        SCOPED_TRACE(range.key);
        // The set's insert reports false in its second member when the key is already there, which
        // exposes a duplicate.
        EXPECT_TRUE(keys.insert(range.key).second) << "listed twice";
        // Flags have no range to compare. For numbers the minimum must be strictly below the
        // maximum, and the built-in value must lie inside, since it is the replacement for values
        // outside; one that broke its own range would be rejected again when the stored document
        // is next read.
        if (!range.isFlag)
        {
            EXPECT_LT(range.min, range.max);
            EXPECT_GE(range.builtIn, range.min);
            EXPECT_LE(range.builtIn, range.max);
        }
    }
}

TEST_F(ImGuiStyleFileTest, ValuesAreReadAndStoredInTheirTypes)
{
    // Deliberately partial: one component of a vector, one colour in an object keyed by a string
    // index, integers where floats are stored, and a part that has nothing to do with the style.
    JsonFileWrapper& config = document(json::parse(R"({
        "style": {"alpha": 0.3, "antiAliasedFill": false, "windowPadding": {"x": 2},
                  "colors": {"2": {"x": 1, "y": 0, "z": 0, "w": 1}}},
        "custom": {"kept": [1, 2, 3]}
    })"));
    ImGuiStyle style = builtInStyle();
    const WarningCapture warnings;
    styleFile::read(config, style);

    EXPECT_EQ(style.Alpha, 0.3f);
    EXPECT_FALSE(style.AntiAliasedFill);
    EXPECT_EQ(style.WindowPadding.x, 2.f);
    EXPECT_EQ(style.WindowPadding.y, 8.f) << "a missing key keeps the field";
    EXPECT_EQ(style.Colors[ImGuiCol_WindowBg].x, 1.f);
    EXPECT_TRUE(warnings.lines().empty()) << warnings.text();

    const json& stored = config.getJson();
    // This is 0.3f widened to double. The file said 0.3, so the longer text proves that the stored
    // number is the float in use and not the one originally parsed.
    EXPECT_EQ(stored["style"]["alpha"].dump(), "0.30000001192092896");
    // The dump tells number kinds apart where equality would not: the integer 2 in the file has
    // become the floating-point 2.0.
    EXPECT_EQ(stored["style"]["windowPadding"]["x"].dump(), "2.0");
    // The y component was missing from the document, so reading has added it with the value the
    // field already had.
    EXPECT_EQ(stored["style"]["windowPadding"]["y"].dump(), "8.0");
    EXPECT_EQ(stored["style"]["colors"]["2"]["x"].dump(), "1.0");
    EXPECT_EQ(stored["style"]["colors"].size(), 42u) << "an object keyed by index is filled up";
    EXPECT_EQ(stored["custom"], json::parse(R"({"kept": [1, 2, 3]})"));
}

TEST_F(ImGuiStyleFileTest, ShortColourListIsFilledUp)
{
    // A list with one entry must grow to the full 42 and remain a list, in contrast to the object
    // form above, which remains an object. The fractions used are exact as floats, so they compare
    // equal after the trip.
    JsonFileWrapper& config = document(
        json::parse(R"({"style": {"colors": [{"x": 0.25, "y": 0.5, "z": 0.75, "w": 1}]}})"));
    ImGuiStyle style = builtInStyle();
    styleFile::read(config, style);

    EXPECT_EQ(style.Colors[ImGuiCol_Text].z, 0.75f);
    const json& colors = config.getJson()["style"]["colors"];
    ASSERT_TRUE(colors.is_array());
    EXPECT_EQ(colors.size(), 42u);
    EXPECT_EQ(colors[0]["x"], 0.25);
}

TEST_F(ImGuiStyleFileTest, WrongKindThrowsTheLibrarysTypeError)
{
    // Three mismatches: text for a number, a number for a flag, and null for a colour component.
    // The 1 given for a flag shows that integers are not taken as booleans.
    for (const char* content :
         {R"({"style": {"alpha": "opaque"}})", R"({"style": {"antiAliasedLines": 1}})",
          R"({"style": {"colors": [{"x": null}]}})"})
    {
        SCOPED_TRACE(content);
        JsonFileWrapper& config = document(json::parse(content));
        ImGuiStyle style = builtInStyle();
        EXPECT_THROW(styleFile::read(config, style), json::type_error);
    }
    // Lists and objects where the other is meant: the library's own errors, which end the
    // program with its report as a type error does.
    for (const char* content : {R"({"style": {"colors": "red"}})", R"({"io": 1, "style": [1, 2]})"})
    {
        SCOPED_TRACE(content);
        JsonFileWrapper& config = document(json::parse(content));
        ImGuiStyle style = builtInStyle();
        // json::exception is the base of the library's error classes, so this accepts whichever of
        // them the wrong container leads to.
        EXPECT_THROW(styleFile::read(config, style), json::exception);
    }
}

TEST_F(ImGuiStyleFileTest, ValueOutsideItsRangeIsReplacedStoredAndReported)
{
    // One bad value and where to look for its effect. The path both builds the document and is
    // searched for in the warning. The field is reached through a function because a pointer to
    // member cannot name a component nested in a vector, such as WindowMinSize.x.
    struct Case
    {
        const char* pointer;
        json value;
        float& (*field)(ImGuiStyle&);
        float builtIn;
    };
    // The values are held as json, so each keeps its own number kind: 2.0 is floating point, -3 a
    // signed integer, and the largest 64-bit value an unsigned one. All three kinds must pass
    // through the range check.
    const Case cases[] = {
        {"/style/alpha", 2.0, [](ImGuiStyle& s) -> float& { return s.Alpha; }, 1.f},
        {"/style/alpha", -0.5, [](ImGuiStyle& s) -> float& { return s.Alpha; }, 1.f},
        {"/style/curveTessellationTol", 0.0,
         [](ImGuiStyle& s) -> float& { return s.CurveTessellationTol; }, 1.25f},
        {"/style/curveTessellationTol", -3,
         [](ImGuiStyle& s) -> float& { return s.CurveTessellationTol; }, 1.25f},
        {"/style/windowMinSize/x", 0.0, [](ImGuiStyle& s) -> float& { return s.WindowMinSize.x; },
         32.f},
        {"/style/windowRounding", 1e30, [](ImGuiStyle& s) -> float& { return s.WindowRounding; },
         7.f},
        {"/style/scrollbarSize", 1e30, [](ImGuiStyle& s) -> float& { return s.ScrollbarSize; },
         16.f},
        {"/style/windowPadding/y", -1e30, [](ImGuiStyle& s) -> float& { return s.WindowPadding.y; },
         8.f},
        // The ends of what a file can hold: beyond the float type, and integers at their edges.
        {"/style/alpha", 1e300, [](ImGuiStyle& s) -> float& { return s.Alpha; }, 1.f},
        {"/style/windowPadding/y", 1.7976931348623157e308,
         [](ImGuiStyle& s) -> float& { return s.WindowPadding.y; }, 8.f},
        {"/style/alpha", std::numeric_limits<std::int64_t>::min(),
         [](ImGuiStyle& s) -> float& { return s.Alpha; }, 1.f},
        {"/style/windowRounding", std::numeric_limits<std::int64_t>::max(),
         [](ImGuiStyle& s) -> float& { return s.WindowRounding; }, 7.f},
        {"/style/scrollbarSize", std::numeric_limits<std::uint64_t>::max(),
         [](ImGuiStyle& s) -> float& { return s.ScrollbarSize; }, 16.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pointer) + " = " + c.value.dump());
        json content = json::object();
        // Assigning through a JSON pointer creates the missing parents, so
        // "/style/windowMinSize/x" on an empty object gives three nested levels.
        content[json::json_pointer(c.pointer)] = c.value;
        JsonFileWrapper& config = document(content);
        ImGuiStyle style = builtInStyle();
        // Neither the value read nor the built-in one, so either would show.
        c.field(style) = 0.5f;

        const WarningCapture warnings;
        styleFile::read(config, style);

        // For alpha = 2.0 the field goes from 0.5 to 1.0: the bad value is neither kept nor
        // clamped, and the earlier field value is not kept either. For windowRounding = 1e30 the
        // result is 7, not the maximum of the range.
        EXPECT_EQ(c.field(style), c.builtIn);
        EXPECT_EQ(config.getJson()[json::json_pointer(c.pointer)], c.builtIn);
        // An ASSERT, because the next line takes the first warning and there must be one. The
        // capture is new for each case, so the count covers this read alone.
        ASSERT_EQ(warnings.lines().size(), 1u) << warnings.text();
        EXPECT_NE(warnings.lines()[0].find(c.pointer), std::string::npos);
    }
}

TEST_F(ImGuiStyleFileTest, WarningNamesTheKeyItsRangeAndTheReplacement)
{
    // 20 lies above the maximum of 10, so 1.25 is used. The complete text is compared, which also
    // rules out a second warning.
    JsonFileWrapper& config = document(json::parse(R"({"style": {"curveTessellationTol": 20}})"));
    ImGuiStyle style = builtInStyle();
    const WarningCapture warnings;
    styleFile::read(config, style);
    EXPECT_EQ(warnings.text(), "ImGuiWrapper - /style/curveTessellationTol must lie between 0.1 "
                               "and 10; using 1.25\n");
}

TEST_F(ImGuiStyleFileTest, EveryRangeKeepsTheValuesAtItsEnds)
{
    // Both ends belong to the range: a value equal to the minimum or maximum must pass without a
    // warning. All keys are set together, with flags standing at false in the first round and true
    // in the second.
    for (const bool atMaximum : {false, true})
    {
        SCOPED_TRACE(atMaximum ? "maximum" : "minimum");
        json content = json::object();
        for (const auto& range : styleFile::keyRanges())
        {
            if (range.isFlag)
                content[json::json_pointer(range.key)] = atMaximum;
            else
                content[json::json_pointer(range.key)] = atMaximum ? range.max : range.min;
        }
        JsonFileWrapper& config = document(content);
        ImGuiStyle style = builtInStyle();
        const WarningCapture warnings;
        styleFile::read(config, style);

        EXPECT_TRUE(warnings.lines().empty()) << warnings.text();
        // Spot checks that the end values really arrived. At the minimum, alpha must be 0 and the
        // tolerance 0.1, which differ from the built-in 1 and 1.25.
        EXPECT_EQ(style.Alpha, atMaximum ? 1.f : 0.f);
        EXPECT_EQ(style.CurveTessellationTol, atMaximum ? 10.f : 0.1f);
        EXPECT_EQ(style.AntiAliasedLines, atMaximum);
    }
}

TEST_F(ImGuiStyleFileTest, WrittenStyleReadsBackAsItself)
{
    ImGuiStyle style = builtInStyle();
    style.Alpha = 0.6f;
    style.ItemSpacing = ImVec2(3.f, 11.f);
    style.AntiAliasedFill = false;
    style.Colors[ImGuiCol_Button] = ImVec4(0.1f, 0.2f, 0.3f, 0.4f);
    style.Colors[ImGuiCol_NavWindowingHighlight] = ImVec4(0.9f, 0.8f, 0.7f, 0.6f);
    JsonFileWrapper& config = document(json::object());
    // The same wrapper serves both directions, so the trip goes through the JSON it holds and not
    // through a fresh load of the file.
    styleFile::write(config, style);

    // Begins with built-in values, so the changed numbers checked below can only have come from
    // the document. Float to double and back is exact, hence no tolerance.
    ImGuiStyle reread = builtInStyle();
    styleFile::read(config, reread);
    EXPECT_EQ(reread.Alpha, 0.6f);
    EXPECT_EQ(reread.ItemSpacing.x, 3.f);
    EXPECT_EQ(reread.ItemSpacing.y, 11.f);
    EXPECT_FALSE(reread.AntiAliasedFill);
    EXPECT_EQ(reread.Colors[ImGuiCol_Button].w, 0.4f);
    EXPECT_EQ(reread.Colors[ImGuiCol_NavWindowingHighlight].x, 0.9f);
    EXPECT_EQ(reread.Colors[ImGuiCol_NavWindowingHighlight].z, 0.7f);
}

TEST_F(ImGuiStyleFileTest, ReadBoundedKeepsNumbersInsideAndReplacesOthers)
{
    // The stored form is compared as text, because 20 and 20.0 are equal as JSON numbers but dump
    // differently.
    struct Case
    {
        const char* content;
        int expected;
        const char* stored;
        bool warned;
    };
    // The last four numbers do not fit an int. Converting a double such as 1e308 to int is
    // undefined in C++, so the range has to be decided on the wide value, before any narrowing.
    const Case cases[] = {
        {R"({})", 16, "16", false},              // missing: the current value
        {R"({"size": 1})", 1, "1", false},       // the minimum
        {R"({"size": 128})", 128, "128", false}, // the maximum
        {R"({"size": 20.9})", 20, "20", false},  // truncated, stored as an integer
        {R"({"size": 0})", 12, "12", true},
        {R"({"size": 1000000})", 12, "12", true},
        {R"({"size": 1e308})", 12, "12", true},
        {R"({"size": -1e308})", 12, "12", true},
        {R"({"size": 18446744073709551615})", 12, "12", true},
        {R"({"size": -9223372036854775808})", 12, "12", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.content);
        JsonFileWrapper& config = document(json::parse(c.content));
        const WarningCapture warnings;
        // The current value is 16, the replacement 12 and the range 1 to 128. Keeping 16 and 12
        // apart shows which one was chosen: a missing key gives 16 silently, while 0 gives 12 with
        // a warning.
        EXPECT_EQ(styleFile::readBounded(config, "/size", 16, 12, 1, 128), c.expected);
        EXPECT_EQ(config.getJson()["size"].dump(), c.stored);
        EXPECT_EQ(warnings.lines().size(), c.warned ? 1u : 0u) << warnings.text();
    }
}

TEST_F(ImGuiStyleFileTest, RadiusUnderHalfAPixelIsReadAsNone)
{
    struct Case
    {
        json value;
        float expected;
    };
    // The limit itself survives: 0.4999 becomes 0 but 0.5 stays 0.5. The value 1e-45 is not zero
    // as a float, since it rounds to the smallest positive one, about 1.4e-45.
    const Case cases[] = {{1e-45, 0.f}, {1e-7, 0.f}, {0.3, 0.f}, {0.4999, 0.f},
                          {0.0, 0.f},   {0.5, 0.5f}, {3.0, 3.f}};
    // The roundings, and the frame padding, which rounds image buttons.
    const char* const keys[] = {"/style/windowRounding",    "/style/childRounding",
                                "/style/popupRounding",     "/style/frameRounding",
                                "/style/scrollbarRounding", "/style/grabRounding",
                                "/style/framePadding/x",    "/style/framePadding/y"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value.dump());
        json content = json::object();
        for (const char* key : keys)
            content[json::json_pointer(key)] = c.value;
        JsonFileWrapper& config = document(content);
        ImGuiStyle style = builtInStyle();
        const WarningCapture warnings;
        styleFile::read(config, style);

        for (const float read : {style.WindowRounding, style.ChildRounding, style.PopupRounding,
                                 style.FrameRounding, style.ScrollbarRounding, style.GrabRounding,
                                 style.FramePadding.x, style.FramePadding.y})
            EXPECT_EQ(read, c.expected);
        for (const char* key : keys)
            EXPECT_EQ(config.getJson()[json::json_pointer(key)], c.expected) << key;
        // A tiny radius is inside its range, so it is flattened to zero without a report, unlike a
        // value outside, which is replaced and warned about.
        EXPECT_TRUE(warnings.lines().empty()) << warnings.text();
    }
}

// The UI library's arc code divided by zero for a rounding under a millionth
// of a pixel: a style read from such a file draws the panel's kinds of widget.
TEST_F(ImGuiStyleFileTest, StyleWithTheSmallestRadiiDraws)
{
    // The library limits an image button's corner radius by the smaller padding and by the frame
    // rounding. With the rounding at 64, the tiny y padding would be the radius if reading did not
    // turn it into zero.
    json content = json::parse(R"({"style": {"frameRounding": 64,
                                             "framePadding": {"x": 4, "y": 1.4e-45}}})");
    for (const char* key :
         {"windowRounding", "childRounding", "popupRounding", "scrollbarRounding", "grabRounding"})
        content["style"][key] = 1e-7;
    JsonFileWrapper& config = document(content);
    ImGuiStyle style = builtInStyle();
    styleFile::read(config, style);

    // Must come before the style is assigned, because GetStyle needs a current UI context.
    HeadlessUi ui;
    ImGui::GetStyle() = style;
    int value = 3;
    const auto panel = [&value]
    {
        // The library treats a texture id as an opaque value and passes it on to the draw data, so
        // a made-up non-null number is enough.
        ImGui::ImageButton(reinterpret_cast<ImTextureID>(std::intptr_t(1)), ImVec2(24.f, 24.f));
        ImGui::SliderInt("Frame", &value, 0, 7);
        // Ten lines of text do not fit into a height of 40, so the child window gets a scrollbar
        // and its rounding is drawn too.
        ImGui::BeginChild("List", ImVec2(0.f, 40.f), true);
        for (int line = 0; line < 10; ++line)
            ImGui::Text("line %d", line);
        ImGui::EndChild();
        ImGui::OpenPopup("Note");
        // EndPopup may only be called when BeginPopup returned true, whereas EndChild above is due
        // in either case.
        if (ImGui::BeginPopup("Note"))
        {
            ImGui::TextUnformatted("note");
            ImGui::EndPopup();
        }
    };
    // More than one frame, because the library can hide a new popup for its first frame while it
    // measures the contents.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_GT(ui.frame(panel)->TotalVtxCount, 0);
}
