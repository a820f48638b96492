/*
 * Runs ImGuiWrapper in a Context with a render window, from a scratch folder laid out like the
 * run-time tree. The usual path is to write json/imgui.json, open the context, attach the wrapper,
 * call postUpdate once, draw some frames, and then let the context end. Files are read back after
 * that inner scope, because the layout is saved at shutdown. What the style reader does with
 * single values is repeated here with drawing added, next to fonts, layout files and a
 * construction that fails.
 */
#include "framework/ImGuiWrapper.hpp"
#include "framework/Context.hpp"
#include "framework/ImGuiSfml.hpp"
#include "framework/ImGuiStyleFile.hpp"
#include "support/Settings.hpp"
#include "support/TestSupport.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>

#include <sys/stat.h>

using nlohmann::json;
using quelvo::Context;
using quelvo::ImGuiWrapper;
using quelvo::JsonFileWrapper;
using quelvo::test::ScopedChdir;
using quelvo::test::TempDir;
using quelvo::test::WarningCapture;

namespace
{

using quelvo::test::scStep;

// A run-time tree with the UI font, and the process working in it.
class ImGuiWrapperTest : public testing::Test
{
protected:
    // The default paths, such as "fonts/Roboto-Medium.ttf" and "data/imgui.ini", are relative, so
    // the process has to work inside the scratch folder for the wrapper to find them. A failed
    // copy throws, which stops the test here and not later with a fallback font.
    ImGuiWrapperTest() : chdir(dir.path())
    {
        std::filesystem::create_directories(dir.file("json"));
        std::filesystem::create_directories(dir.file("data"));
        std::filesystem::create_directories(dir.file("fonts"));
        std::filesystem::copy_file(std::string(MURVANE_ASSETS) + "/fonts/Roboto-Medium.ttf",
                                   dir.file("fonts/Roboto-Medium.ttf"));
    }

    void writeStyleFile(const json& document) { dir.write("json/imgui.json", document.dump(2)); }

    // Parsing throws when the file is missing or is not valid JSON, so a call to this is itself a
    // check that a complete document was written.
    json styleFile() { return json::parse(dir.read("json/imgui.json")); }

    // Runs a few UI frames with the kinds of widget the panel uses, and
    // draws them: the library's checks and drawing code see every value.
    void runFrames(Context& context, int frames = 3)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The widgets have to be submitted between preUpdate and postUpdate; rendering comes
            // after that, between clearing and displaying the window.
            context.preUpdate(scStep);
            // This condition applies the position and size only in a frame where the window
            // appears, so they take precedence over a saved layout at that moment and are left
            // alone afterwards.
            ImGui::SetNextWindowPos(ImVec2(970, 10), ImGuiCond_Appearing);
            ImGui::SetNextWindowSize(ImVec2(300, 700), ImGuiCond_Appearing);
            // The result is not consulted, so the widgets are also submitted while a saved layout
            // has the window collapsed. End is required in both cases.
            ImGui::Begin("Murvane", nullptr, ImGuiWindowFlags_NoResize);
            if (ImGui::CollapsingHeader("View", ImGuiTreeNodeFlags_DefaultOpen))
            {
                int zoom = 4;
                ImGui::SliderInt("Zoom Level", &zoom, 1, 8);
                float color[3] = {0.5f, 0.7f, 0.7f};
                ImGui::ColorEdit3("Background", color);
            }
            ImGui::Button("Search Files");
            // Static, so the selection carries over between frames, unlike the zoom and colour,
            // which start afresh each time.
            static int item = 0;
            const char* items[] = {"a.png", "b.png", "c.png"};
            ImGui::ListBox("##list", &item, items, 3);
            // Requested in each frame, so the modal is kept open. The text after the two hashes
            // belongs to the identifier and is not shown. EndPopup is called only if the modal
            // began.
            ImGui::OpenPopup("Error##Popup");
            if (ImGui::BeginPopupModal("Error##Popup", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
            {
                ImGui::Text("Invalid Path!");
                ImGui::Button("Ok");
                ImGui::EndPopup();
            }
            ImGui::End();
            context.postUpdate(scStep);
            context.window.clear();
            quelvo::imguiSfml::render();
            context.window.display();
        }
    }

    // Returned by pointer so that a test can end the context by leaving a scope. The window is
    // created here because attaching the wrapper needs it.
    std::unique_ptr<Context> openContext()
    {
        auto context = std::make_unique<Context>(dir.file("json/config.json"));
        context->window.create(sf::VideoMode(1280, 720), "Murvane", sf::Style::Titlebar);
        return context;
    }

    // Must stay above chdir: members are built in this order and the constructor passes this
    // folder's path on. They are destroyed in reverse, so the folder outlives the change of
    // directory.
    TempDir dir;
    ScopedChdir chdir;
};

} // namespace

TEST_F(ImGuiWrapperTest, FirstRunWritesEveryKeyAtItsBuiltInValue)
{
    {
        // No style file exists yet, so all that is found afterwards was written by the wrapper.
        // The scope ends the context before the files are looked at.
        auto context = openContext();
        context->attach<ImGuiWrapper>(context->window);
        context->postUpdate(scStep);
        runFrames(*context, 1);
    }
    const json file = styleFile();
    // JSON numbers compare by value across kinds, so this would accept 16.0 for 16; the stored
    // kinds are checked in the next test.
    EXPECT_EQ(file["io"], json::parse(R"({"inifilename": "data/imgui.ini",
        "font": "fonts/Roboto-Medium.ttf", "fontSize": 16, "fontGlobalScale": 1.0,
        "fontAllowUserScaling": false})"));

    // The style part is every style key at its built-in value.
    ImGuiStyle builtIn;
    quelvo::imguiStyleFile::setBuiltIn(builtIn);
    // A second document in the same folder, filled directly by write, serves as the reference, so
    // the full list of style keys need not be repeated here.
    JsonFileWrapper expected(dir.file("expected.json"));
    quelvo::imguiStyleFile::write(expected, builtIn);
    EXPECT_EQ(file["style"], expected.getJson()["style"]);
    EXPECT_TRUE(dir.exists("data/imgui.ini")) << "the window layout is saved at shutdown";
}

TEST_F(ImGuiWrapperTest, ValuesAreAppliedAndStoredInTheirTypes)
{
    // The font size has a fraction and the scale is an integer, each the opposite of what is
    // stored: 20.9 must become the integer 20, and 2 must become 2.0. The "custom" part must come
    // through unchanged.
    json document = json::parse(R"({
        "io": {"fontSize": 20.9, "fontGlobalScale": 2, "inifilename": "data/layout.ini"},
        "style": {"alpha": 0.3, "antiAliasedFill": false,
                  "colors": {"2": {"x": 1, "y": 0, "z": 0, "w": 1}}},
        "custom": {"kept": [1, 2, 3]}
    })");
    writeStyleFile(document);
    {
        auto context = openContext();
        context->attach<ImGuiWrapper>(context->window);
        context->postUpdate(scStep);
        EXPECT_EQ(ImGui::GetFont()->FontSize, 20.f);
        EXPECT_EQ(ImGui::GetIO().FontGlobalScale, 2.f);
        EXPECT_EQ(ImGui::GetStyle().Alpha, 0.3f);
        EXPECT_FALSE(ImGui::GetStyle().AntiAliasedFill);
        EXPECT_EQ(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, 1.f);
        runFrames(*context, 1);
    }
    const json file = styleFile();
    EXPECT_EQ(file["io"]["fontSize"], 20);
    // Needed beside the equality above, which 20.0 would pass as well.
    EXPECT_TRUE(file["io"]["fontSize"].is_number_integer());
    EXPECT_EQ(file["io"]["fontGlobalScale"].dump(), "2.0");
    EXPECT_EQ(file["style"]["alpha"].dump(), "0.30000001192092896");
    EXPECT_EQ(file["style"]["colors"]["2"]["x"].dump(), "1.0");
    EXPECT_EQ(file["style"]["colors"].size(), 42u) << "an object keyed by index is filled up";
    EXPECT_EQ(file["custom"], document["custom"]);
    EXPECT_TRUE(dir.exists("data/layout.ini"));
    // A configured layout path takes the place of the default one, so no file may appear under the
    // default name.
    EXPECT_FALSE(dir.exists("data/imgui.ini"));
}

TEST_F(ImGuiWrapperTest, WrongTypeEndsConstructionAfterTheDocumentIsWritten)
{
    writeStyleFile(json::parse(R"({"io": {"fontSize": "big"}, "extra": 1})"));
    {
        auto context = openContext();
        EXPECT_THROW(context->attach<ImGuiWrapper>(context->window), json::type_error);
        // Checked while the Context is still alive. C++ does not run the destructor of an object
        // whose constructor threw, so the UI must be taken down on the way out of the failed
        // construction.
        EXPECT_EQ(ImGui::GetCurrentContext(), nullptr) << "the UI is shut down again";
    }
    const json file = styleFile();
    // The unusable value stays as it was written, and the unrelated key survives, even though
    // construction stopped in the middle.
    EXPECT_EQ(file["io"]["fontSize"], "big");
    EXPECT_EQ(file["io"]["inifilename"], "data/imgui.ini") << "keys read before it are stored";
    EXPECT_EQ(file["extra"], 1);
}

TEST_F(ImGuiWrapperTest, CrashProneValuesAreReplacedByTheBuiltInValue)
{
    // The expected value is json because the cases mix integers, such as the font size 16, with
    // floating-point values such as 1.25.
    struct Case
    {
        const char* pointer;
        json value;
        json expected;
    };
    const Case cases[] = {
        {"/style/alpha", 2.0, 1.0},
        {"/style/alpha", -0.5, 1.0},
        {"/style/curveTessellationTol", 0.0, 1.25},
        {"/style/curveTessellationTol", -3, 1.25},
        {"/style/windowMinSize/x", 0.0, 32.0},
        {"/style/windowRounding", 1e30, 7.0},
        {"/style/scrollbarSize", 1e30, 16.0},
        {"/style/windowPadding/y", -1e30, 8.0},
        {"/io/fontSize", 0, 16},
        {"/io/fontSize", -20, 16},
        {"/io/fontSize", 1000000, 16},
        {"/io/fontGlobalScale", 0.0, 1.0},
        {"/io/fontGlobalScale", 1e30, 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pointer) + " = " + c.value.dump());
        json document = json::object();
        document[json::json_pointer(c.pointer)] = c.value;
        writeStyleFile(document);
        // Created outside the inner scope, so it also receives what is reported while the context
        // shuts down.
        WarningCapture warnings;
        {
            auto context = openContext();
            context->attach<ImGuiWrapper>(context->window);
            context->postUpdate(scStep);
            // Drawing is the point of repeating these cases: a value such as a zero tessellation
            // tolerance would do its harm in the library's drawing code, not while being read.
            runFrames(*context);
        }
        EXPECT_NE(warnings.text().find(c.pointer), std::string::npos) << warnings.text();
        EXPECT_EQ(styleFile()[json::json_pointer(c.pointer)], c.expected);
    }
}

TEST_F(ImGuiWrapperTest, EveryStyleRangeDrawsAtItsLimits)
{
    // Each range's ends must be values the library draws with: every key at
    // its minimum together, then every key at its maximum.
    for (const bool atMaximum : {false, true})
    {
        SCOPED_TRACE(atMaximum ? "maximum" : "minimum");
        json document = json::object();
        for (const auto& range : quelvo::imguiStyleFile::keyRanges())
        {
            if (range.isFlag)
                document[json::json_pointer(range.key)] = atMaximum;
            else
                document[json::json_pointer(range.key)] = atMaximum ? range.max : range.min;
        }
        // The two font settings are set separately from the style keys. At the maximum they
        // multiply: a 128-pixel font at a scale of 10 means text 1280 pixels high.
        document["io"]["fontSize"] = atMaximum ? 128 : 1;
        document["io"]["fontGlobalScale"] = atMaximum ? 10.0 : 0.1;
        writeStyleFile(document);
        WarningCapture warnings;
        {
            auto context = openContext();
            context->attach<ImGuiWrapper>(context->window);
            context->postUpdate(scStep);
            runFrames(*context);
        }
        // Comparing the text, not just testing for emptiness, makes a failure show which key was
        // replaced.
        EXPECT_EQ(warnings.text(), "") << "values inside are not replaced";
    }
}

TEST_F(ImGuiWrapperTest, UnusableFontFallsBackToTheBuiltInFont)
{
    dir.write("fonts/broken.ttf", std::string(4096, 'x'));
    // A path that does not exist, a file that is no font, a folder, and a device whose data never
    // ends, so loading must not rely on reaching the end of a file.
    for (const char* font : {"fonts/missing.ttf", "fonts/broken.ttf", "fonts", "/dev/zero"})
    {
        SCOPED_TRACE(font);
        // The nested braces build {"io": {"font": ...}}: nlohmann turns a list of pairs that start
        // with a string into an object.
        writeStyleFile(json{{"io", {{"font", font}}}});
        WarningCapture warnings;
        {
            auto context = openContext();
            context->attach<ImGuiWrapper>(context->window);
            context->postUpdate(scStep);
            // The document gives no size, so the built-in 16 applies, and it must hold for the
            // fallback font as well.
            EXPECT_EQ(ImGui::GetFont()->FontSize, 16.f);
            runFrames(*context);
        }
        // One warning per unusable font, however many frames are drawn. The ASSERT protects the
        // access to the first line below.
        ASSERT_EQ(warnings.lines().size(), 1u) << warnings.text();
        EXPECT_NE(warnings.lines()[0].find(font), std::string::npos);
    }
}

TEST_F(ImGuiWrapperTest, AttachingAgainSavesTheFirstBeforeTheSecondReads)
{
    auto context = openContext();
    context->attach<ImGuiWrapper>(context->window);
    context->postUpdate(scStep);
    // Changed only in the live style, not in the file. The second wrapper can see 0.5 only if the
    // first one saved before the second read; in the opposite order it would find the built-in
    // 1.0.
    ImGui::GetStyle().Alpha = 0.5f;

    context->attach<ImGuiWrapper>(context->window);
    EXPECT_EQ(ImGui::GetStyle().Alpha, 0.5f);
    context->postUpdate(scStep);
    runFrames(*context, 2);
}

// The window layout file is the UI library's, and the library trusts it: hostile ones leave the
// panel drawing, and what is not a file stays as it is.
TEST_F(ImGuiWrapperTest, HostileWindowLayoutFilesLeaveThePanelDrawing)
{
    // A well-formed section for the window that runFrames draws, reused below so that broken input
    // is mixed with input that takes effect.
    const std::string collapsed = "[Window][Murvane]\nPos=970,10\nSize=300,700\nCollapsed=1\n";
    std::string garbage;
    // A fixed seed makes the bytes the same on every run. Unsigned arithmetic wraps by definition,
    // and the top byte is taken because the low bits of such a generator repeat after a short
    // cycle.
    std::uint32_t state = 12345;
    for (int i = 0; i < 65536; ++i)
    {
        state = state * 1103515245u + 12345u;
        garbage.push_back(static_cast<char>(state >> 24));
        // Sixteen times in the 65536 steps, a valid section followed by an unfinished header goes
        // in, so the garbage after it is also met in the middle of a window's name.
        if (i % 4096 == 0)
            garbage += "\n" + collapsed + "[Window][";
    }
    std::string manyWindows = "[Window][" + std::string(100000, 'M') + "]\nPos=1,1\n";
    for (int i = 0; i < 20000; ++i)
        manyWindows += "[Window][w" + std::to_string(i) + "]\nPos=1,1\nSize=9,9\n";
    // Comes last, so it is reached only after the very long name and the 20000 other windows have
    // been dealt with.
    manyWindows += collapsed;
    enum class Kind
    {
        File,
        Fifo,
        Folder
    };
    struct Case
    {
        const char* name;
        Kind kind;
        std::string text;
    };
    const Case cases[] = {
        {"collapsed", Kind::File, collapsed},
        {"huge numbers", Kind::File,
         "[Window][Murvane]\nPos=-99999999,99999999\nSize=99999999,-99999999\nCollapsed=1\n"
         "[Window][Debug##Default]\nPos=1e308,nan\nSize=,\nCollapsed=-2147483648\n"},
        {"garbage", Kind::File, garbage},
        {"long names and many windows", Kind::File, manyWindows},
        // The library sizes a table's saved columns by the count in the section's name.
        {"a table of a huge column count", Kind::File,
         "[Table][0x00000001,100000000]\nColumn 0 Width=5\n" + collapsed},
        {"a table of a negative column count", Kind::File,
         "[Table][0x00000001,-5]\nColumn 0 Width=5\n"},
        {"a table of too many columns", Kind::File,
         "[Table][0xDEADBEEF,200]\nColumn 150 Width=1\n[Table][0x2,2147483647]\n"},
        {"a named pipe", Kind::Fifo, ""},
        {"a folder", Kind::Folder, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes a file, a pipe or a folder alike and accepts a path that does not exist. Without
        // it, what the previous case left behind would be loaded again or make mkfifo fail.
        std::filesystem::remove_all(dir.file("data/imgui.ini"));
        // Nothing opens the other end of the pipe, so an ordinary blocking open of it would wait
        // forever; that case can finish only if the layout is not opened that way.
        if (c.kind == Kind::File)
            dir.write("data/imgui.ini", c.text);
        else if (c.kind == Kind::Fifo)
            ASSERT_EQ(::mkfifo(dir.file("data/imgui.ini").c_str(), 0644), 0);
        else
            std::filesystem::create_directories(dir.file("data/imgui.ini"));
        const WarningCapture warnings;
        {
            auto context = openContext();
            context->attach<ImGuiWrapper>(context->window);
            context->postUpdate(scStep);
            runFrames(*context);
        }
        EXPECT_NO_THROW(styleFile());
        // Asks for the type without opening the path, so the check cannot block on the pipe. A
        // pipe or folder must still be what it was, while a regular file may have been saved over.
        const auto type = std::filesystem::status(dir.file("data/imgui.ini")).type();
        if (c.kind == Kind::Fifo)
        {
            EXPECT_EQ(type, std::filesystem::file_type::fifo);
        }
        else if (c.kind == Kind::Folder)
        {
            EXPECT_EQ(type, std::filesystem::file_type::directory);
        }
        else
        {
            EXPECT_EQ(type, std::filesystem::file_type::regular) << "the layout is saved";
        }
    }
}
