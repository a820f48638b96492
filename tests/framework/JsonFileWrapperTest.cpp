#include "framework/JsonFileWrapper.hpp"
#include "framework/AtomicFile.hpp"
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using quelvo::JsonFileWrapper;
using quelvo::test::TempDir;
using quelvo::test::WarningCapture;

namespace
{

enum class Error
{
    None,
    Parse,
    Type,
    OutOfRange
};

Error errorOf(const std::function<void()>& operation)
{
    try
    {
        operation();
    }
    catch (const json::parse_error&)
    {
        return Error::Parse;
    }
    catch (const json::type_error&)
    {
        return Error::Type;
    }
    catch (const json::out_of_range&)
    {
        return Error::OutOfRange;
    }
    return Error::None;
}

struct DocumentCase
{
    const char* name;
    const char* fileText; // null: no file
    std::function<void(JsonFileWrapper&)> operation;
    Error error;
    const char* expected; // the document afterwards, as JSON text
};

} // namespace

TEST(JsonFileWrapper, TypedOperationsOnDocuments)
{
    const DocumentCase cases[] = {
        {"missing file, default stored", nullptr,
         [](JsonFileWrapper& w) { w.initDefault<int>("/background/r", 128); }, Error::None,
         R"({"background": {"r": 128}})"},
        {"invalid file is an empty object", "{not json",
         [](JsonFileWrapper& w) { w.initDefault<bool>("/skipLogos", false); }, Error::None,
         R"({"skipLogos": false})"},
        {"array document refuses defaults", "[1, 2]",
         [](JsonFileWrapper& w) { w.initDefault<int>("/a", 1); }, Error::Type, "[1, 2]"},
        {"array document refuses get with default", "[1, 2]",
         [](JsonFileWrapper& w) { w.get<int>("/a", 1); }, Error::Type, "[1, 2]"},
        {"string where a bool belongs", R"({"skipLogos": "yes"})",
         [](JsonFileWrapper& w) { w.initDefault<bool>("/skipLogos", false); }, Error::Type,
         R"({"skipLogos": "yes"})"},
        {"real truncated for int", R"({"zoomLevel": 2.9})",
         [](JsonFileWrapper& w) { w.initDefault<int>("/zoomLevel", 4); }, Error::None,
         R"({"zoomLevel": 2})"},
        {"negative real truncated toward zero", R"({"zoomLevel": -2.9})",
         [](JsonFileWrapper& w) { w.initDefault<int>("/zoomLevel", 4); }, Error::None,
         R"({"zoomLevel": -2})"},
        {"huge real saturates", R"({"zoomLevel": 1e300})",
         [](JsonFileWrapper& w) { w.initDefault<int>("/zoomLevel", 4); }, Error::None,
         R"({"zoomLevel": 2147483647})"},
        {"true read as int", R"({"zoomLevel": true})",
         [](JsonFileWrapper& w) { w.initDefault<int>("/zoomLevel", 4); }, Error::None,
         R"({"zoomLevel": 1})"},
        {"integer read as bool", R"({"skipLogos": 1})",
         [](JsonFileWrapper& w) { w.initDefault<bool>("/skipLogos", false); }, Error::Type,
         R"({"skipLogos": 1})"},
        {"integer rewritten as float", R"({"alpha": 3})",
         [](JsonFileWrapper& w) { w.initDefault<float>("/alpha", 1.f); }, Error::None,
         R"({"alpha": 3.0})"},
        {"null counts as present", R"({"zoomLevel": null})",
         [](JsonFileWrapper& w) { w.initDefault<int>("/zoomLevel", 4); }, Error::Type,
         R"({"zoomLevel": null})"},
        {"creating store through a number", R"({"background": 5})",
         [](JsonFileWrapper& w) { w.initDefault<int>("/background/r", 128); }, Error::OutOfRange,
         R"({"background": 5})"},
        {"key without leading slash", "{}",
         [](JsonFileWrapper& w) { w.initDefault<int>("zoomLevel", 4); }, Error::Parse, "{}"},
        {"bad escape", "{}", [](JsonFileWrapper& w) { w.set<int>("/a~2", 4); }, Error::Parse, "{}"},
        {"escapes", "{}", [](JsonFileWrapper& w) { w.set<int>("/a~1b/c~0d", 4); }, Error::None,
         R"({"a/b": {"c~d": 4}})"},
        {"float stored widened", "{}", [](JsonFileWrapper& w) { w.set<float>("/alpha", 0.1f); },
         Error::None, R"({"alpha": 0.10000000149011612})"},
        {"empty key replaces the whole document", "7",
         [](JsonFileWrapper& w) { w.set<int>("", 3); }, Error::None, "3"},
        {"set turns a null document into an object", "null",
         [](JsonFileWrapper& w) { w.set<int>("/a", 1); }, Error::None, R"({"a": 1})"},
        {"index token on null makes an array", "{}",
         [](JsonFileWrapper& w)
         {
             w.set<float>("/style/colors/0/x", 1.f);
             w.set<float>("/style/colors/3/x", 1.f);
         },
         Error::None, R"({"style": {"colors": [{"x": 1.0}, null, null, {"x": 1.0}]}})"},
        {"leading zero index in an array", R"({"list": []})",
         [](JsonFileWrapper& w) { w.set<int>("/list/01", 1); }, Error::Parse, R"({"list": []})"},
        // The creating store can refuse an index after it has made the
        // containers before it (found by fuzz/SettingsFuzzer.cpp); the
        // document must stay as it was.
        {"refused empty index under a new member", "{}",
         [](JsonFileWrapper& w) { w.initDefault<int>("/01//0", 1); }, Error::OutOfRange, "{}"},
        {"refused leading zero under a new member", R"({"a": 1})",
         [](JsonFileWrapper& w) { w.set<int>("/n/01", 1); }, Error::Parse, R"({"a": 1})"},
        {"refused index after an array grew", R"({"list": []})",
         [](JsonFileWrapper& w) { w.set<bool>("/list/3/01", true); }, Error::Parse,
         R"({"list": []})"},
        {"dash appends", R"({"list": [1]})", [](JsonFileWrapper& w) { w.set<int>("/list/-", 2); },
         Error::None, R"({"list": [1, 2]})"},
        {"get of a missing key", "{}", [](JsonFileWrapper& w) { w.get<int>("/never"); },
         Error::OutOfRange, "{}"},
        {"get of an index past the end", R"({"list": [1]})",
         [](JsonFileWrapper& w) { w.get<int>("/list/1"); }, Error::OutOfRange, R"({"list": [1]})"},
        {"get with default keeps a stored string", R"({"filePath": "mine"})",
         [](JsonFileWrapper& w) { EXPECT_EQ(w.get<std::string>("/filePath", "other"), "mine"); },
         Error::None, R"({"filePath": "mine"})"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.fileText)
            dir.write("doc.json", c.fileText);
        {
            JsonFileWrapper wrapper(dir.file("doc.json"));
            EXPECT_EQ(errorOf([&] { c.operation(wrapper); }), c.error);
            EXPECT_EQ(wrapper.getJson(), json::parse(c.expected));
        }
        EXPECT_EQ(json::parse(dir.read("doc.json")), json::parse(c.expected));
    }
}

TEST(JsonFileWrapper, MutatorsRunOnStoresOnly)
{
    TempDir dir;
    JsonFileWrapper wrapper(dir.file("doc.json"));
    int calls = 0;
    wrapper.setMutator("/zoomLevel",
                       [&](json value)
                       {
                           ++calls;
                           return json(value.get<int>() * 10);
                       });
    wrapper.set<int>("/zoomLevel", 4);
    EXPECT_EQ(wrapper.get<int>("/zoomLevel"), 40);
    EXPECT_EQ(calls, 1) << "get without default must not run the mutator";

    EXPECT_EQ(wrapper.get<int>("/zoomLevel", 1), 400) << "get with default stores, so it mutates";

    // Only the exact key text selects the mutator.
    wrapper.set<int>("/other", 4);
    EXPECT_EQ(wrapper.get<int>("/other"), 4);

    wrapper.setMutator("/zoomLevel", [](json) -> json { throw std::runtime_error("refused"); });
    EXPECT_THROW(wrapper.set<int>("/zoomLevel", 5), std::runtime_error);
    EXPECT_EQ(wrapper.get<int>("/zoomLevel"), 5) << "a throwing mutator leaves the stored value";

    EXPECT_THROW(wrapper.setMutator("bad", [](json v) { return v; }), json::parse_error);
}

TEST(JsonFileWrapper, WritesOnlyWhenDestroyed)
{
    TempDir dir;
    dir.write("doc.json", R"({"a": 1})");
    {
        JsonFileWrapper wrapper(dir.file("doc.json"));
        wrapper.set<int>("/a", 2);
        EXPECT_EQ(dir.read("doc.json"), R"({"a": 1})");
    }
    EXPECT_EQ(dir.read("doc.json"), "{\n  \"a\": 2\n}\n");
}

// Members the program does not know are the user's: a settings file of 8 MB keeps them whole
// through a read and a write, in bounded memory (the document, its text and the written text).
TEST(JsonFileWrapper, LargeFileKeepsItsMembersWhole)
{
    TempDir dir;
    const std::string notes(8u << 20, 'x');
    dir.write("doc.json", json{{"skipLogos", true}, {"notes", notes}}.dump());
    {
        JsonFileWrapper wrapper(dir.file("doc.json"));
        EXPECT_TRUE(wrapper.get<bool>("/skipLogos", false));
        wrapper.set<int>("/zoomLevel", 3);
    }
    const json written = json::parse(dir.read("doc.json"));
    EXPECT_EQ(written["notes"].get<std::string>().size(), notes.size());
    EXPECT_EQ(written["notes"], notes);
    EXPECT_EQ(written["zoomLevel"], 3);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024L) << "peak kB";
}

TEST(JsonFileWrapper, UnwritableFileIsReportedNotThrown)
{
    TempDir dir;
    const WarningCapture warnings;
    {
        JsonFileWrapper wrapper(dir.file("missing/doc.json"));
        wrapper.set<int>("/a", 1);
    }
    ASSERT_EQ(warnings.lines().size(), 1u) << warnings.text();
    EXPECT_NE(warnings.lines()[0].find(dir.file("missing/doc.json")), std::string::npos);
}

TEST(JsonFileWrapper, InvalidUtf8KeepsThePreviousFile)
{
    TempDir dir;
    dir.write("doc.json", "{\n  \"a\": 1\n}\n");
    const WarningCapture warnings;
    {
        JsonFileWrapper wrapper(dir.file("doc.json"));
        wrapper.set<std::string>("/name", "\xC3\x28");
    }
    EXPECT_EQ(warnings.lines().size(), 1u) << warnings.text();
    EXPECT_EQ(dir.read("doc.json"), "{\n  \"a\": 1\n}\n");
}

namespace
{

// What the folder holds beside doc.json: the names of the kept copies.
std::vector<std::string> keptCopies(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("doc.json.unreadable-", 0) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A file the user can mend is never written over: it goes aside first, with
// one line saying which file, where it broke and where it went.
TEST(JsonFileWrapper, UnreadableFileIsKeptAsideAndTheNextWriteIsReadable)
{
    struct Case
    {
        const char* name;
        std::string bytes; // empty with `folder`: a folder named doc.json
        bool folder;
        const char* reason;
    };
    const Case cases[] = {
        {"trailing comma", "{\"skipLogos\": true, \"zoomLevel\": 6,}", false,
         "(line 1, column 36: syntax error"},
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11), false,
         "(line 1, column 1: syntax error"},
        {"empty file", "", false, "(it is empty)"},
        {"a folder", "", true, "(it is a folder)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.folder)
        {
            std::filesystem::create_directories(dir.file("doc.json/inside"));
            dir.write("doc.json/inside/mine.txt", "kept");
        }
        else
        {
            dir.write("doc.json", c.bytes);
        }
        const WarningCapture warnings;
        std::string note;
        {
            JsonFileWrapper wrapper(dir.file("doc.json"));
            EXPECT_EQ(wrapper.getJson(), json::object());
            wrapper.initDefault<int>("/zoomLevel", 4);
            note = wrapper.loadNote();
        }
        const std::vector<std::string> kept = keptCopies(dir);
        ASSERT_EQ(kept.size(), 1u);
        if (c.folder)
            EXPECT_EQ(dir.read(kept[0] + "/inside/mine.txt"), "kept");
        else
            EXPECT_EQ(dir.read(kept[0]), c.bytes);
        ASSERT_EQ(warnings.lines().size(), 1u) << warnings.text();
        EXPECT_EQ(warnings.lines()[0], note);
        EXPECT_EQ(note.rfind(dir.file("doc.json") + " could not be read " + c.reason, 0), 0u)
            << note;
        EXPECT_NE(note.find("kept as " + dir.file(kept[0])), std::string::npos) << note;
        EXPECT_EQ(json::parse(dir.read("doc.json")), json::parse(R"({"zoomLevel": 4})"));
    }
}

TEST(JsonFileWrapper, MissingFileIsAQuietFirstRun)
{
    TempDir dir;
    const WarningCapture warnings;
    {
        JsonFileWrapper wrapper(dir.file("doc.json"));
        EXPECT_EQ(wrapper.loadNote(), "");
    }
    EXPECT_TRUE(warnings.lines().empty()) << warnings.text();
    EXPECT_TRUE(keptCopies(dir).empty());
    EXPECT_EQ(dir.read("doc.json"), "{}\n");
}

// Each unreadable start keeps its own copy: a second one in the same second
// takes the next free name.
TEST(JsonFileWrapper, EarlierKeptCopiesAreNeverReplaced)
{
    TempDir dir;
    const std::string stamp = quelvo::keepAsideStamp();
    ASSERT_EQ(stamp.size(), 15u);
    for (const char* text : {"first,", "second,", "third,"})
    {
        dir.write("doc.json", text);
        EXPECT_EQ(quelvo::keepAside(dir.file("doc.json"), stamp),
                  dir.file(std::string("doc.json.unreadable-") + stamp +
                           (text[0] == 'f'   ? ""
                            : text[0] == 's' ? "-2"
                                             : "-3")));
    }
    EXPECT_EQ(dir.read("doc.json.unreadable-" + stamp), "first,");
    EXPECT_EQ(dir.read("doc.json.unreadable-" + stamp + "-2"), "second,");
    EXPECT_EQ(dir.read("doc.json.unreadable-" + stamp + "-3"), "third,");
    EXPECT_FALSE(dir.exists("doc.json"));
    EXPECT_THROW(quelvo::keepAside(dir.file("doc.json"), stamp), std::runtime_error);
}

// A file that cannot be moved aside (the kernel's own files cannot) stays as
// it is and is not written over at the end.
TEST(JsonFileWrapper, UnreadableFileThatCannotBeMovedIsLeftAlone)
{
    const std::string path = "/proc/self/comm";
    const std::string before = quelvo::test::readFile(path);
    const WarningCapture warnings;
    {
        JsonFileWrapper wrapper(path);
        wrapper.set<int>("/a", 1);
        EXPECT_NE(wrapper.loadNote().find("it stays as it is"), std::string::npos)
            << wrapper.loadNote();
    }
    EXPECT_EQ(warnings.lines().size(), 1u) << warnings.text();
    EXPECT_EQ(quelvo::test::readFile(path), before);
}

namespace
{

// One get with a default or one set of each value type.
enum class KeyOperation
{
    GetFloat,
    GetInt,
    GetBool,
    GetString,
    SetFloat,
    SetInt,
    SetBool,
    SetString,
};

// Runs `operation` with the key given as text or parsed once; what it
// returned (as JSON) or which error it threw.
template <typename Key>
std::pair<json, Error> runOperation(JsonFileWrapper& wrapper, const Key& key,
                                    KeyOperation operation)
{
    json result;
    const Error error = errorOf(
        [&]
        {
            switch (operation)
            {
            case KeyOperation::GetFloat:
                result = wrapper.template get<float>(key, 2.5f);
                break;
            case KeyOperation::GetInt:
                result = wrapper.template get<int>(key, 7);
                break;
            case KeyOperation::GetBool:
                result = wrapper.template get<bool>(key, true);
                break;
            case KeyOperation::GetString:
                result = wrapper.template get<std::string>(key, "text");
                break;
            case KeyOperation::SetFloat:
                wrapper.template set<float>(key, 0.25f);
                break;
            case KeyOperation::SetInt:
                wrapper.template set<int>(key, -3);
                break;
            case KeyOperation::SetBool:
                wrapper.template set<bool>(key, false);
                break;
            case KeyOperation::SetString:
                wrapper.template set<std::string>(key, "v");
                break;
            }
        });
    return {result, error};
}

} // namespace

// A key parsed once is only a shortcut: every operation through it gives what
// the same operation through the key's text gives, result, error and
// document, whatever the document and whatever came before (stores through
// it remember the last parent they found).
TEST(JsonFileWrapper, ParsedKeysActAsTheirText)
{
    const char* const documents[] = {
        "{}",
        R"({"style": {"alpha": 0.5, "colors": [{"x": 1, "y": true}, null, 3, []],
            "pad": {"x": "text", "y": 2.75}, "flag": false}, "list": [1, 2], "n": null,
            "s": 5, "a/b": {"c~d": 1}})",
        "[1, 2]",
        "null",
    };
    const char* const keys[] = {
        "/style/alpha",
        "/style/pad/x",
        "/style/pad/y",
        "/style/colors/0/x",
        "/style/colors/0/y",
        "/style/colors/1/x",
        "/style/colors/2/x",
        "/style/colors/3/0",
        "/style/colors/5/x",
        "/style/colors/-/x",
        "/style/colors/01/x",
        "/style/colors/0",
        "/style/flag",
        "/list/1",
        "/list/2",
        "/list/-",
        "/n/a",
        "/n/0",
        "/s/a",
        "/new/deep/key",
        "/a~1b/c~0d",
        "",
        "/",
        "/style",
    };
    const KeyOperation operations[] = {
        KeyOperation::GetFloat, KeyOperation::SetInt,    KeyOperation::GetBool,
        KeyOperation::SetFloat, KeyOperation::GetString, KeyOperation::GetInt,
        KeyOperation::SetBool,  KeyOperation::SetString,
    };
    const std::vector<quelvo::JsonKey> parsed(std::begin(keys), std::end(keys));

    for (const char* document : documents)
    {
        for (const KeyOperation operation : operations)
        {
            // Forward and backward, so that each key meets a different
            // remembered parent; a mutator on one key keeps it off the
            // shortcut.
            for (const bool backward : {false, true})
            {
                SCOPED_TRACE(std::string(document) + " operation " +
                             std::to_string(static_cast<int>(operation)) +
                             (backward ? " backward" : " forward"));
                TempDir dir;
                dir.write("text.json", document);
                dir.write("parsed.json", document);
                JsonFileWrapper byText(dir.file("text.json"));
                JsonFileWrapper byKey(dir.file("parsed.json"));
                const auto twice = [](json value)
                { return value.is_number() ? json(value.get<double>() * 2) : value; };
                byText.setMutator("/style/pad/y", twice);
                byKey.setMutator("/style/pad/y", twice);
                for (std::size_t n = 0; n < parsed.size(); ++n)
                {
                    const std::size_t i = backward ? parsed.size() - 1 - n : n;
                    // Each key twice: once with the operation of the round,
                    // once with the next, mixing gets and sets.
                    for (const KeyOperation step :
                         {operation, operations[(static_cast<std::size_t>(operation) + i) %
                                                std::size(operations)]})
                    {
                        SCOPED_TRACE(std::string("key '") + keys[i] + "' step " +
                                     std::to_string(static_cast<int>(step)));
                        const auto expected = runOperation(byText, std::string(keys[i]), step);
                        const auto actual = runOperation(byKey, parsed[i], step);
                        EXPECT_EQ(actual.second, expected.second);
                        EXPECT_EQ(actual.first, expected.first);
                        ASSERT_EQ(byKey.getJson(), byText.getJson());
                    }
                }
            }
        }
    }
}

TEST(JsonFileWrapper, MalformedParsedKeysAreRefusedAsTheirText)
{
    for (const char* key : {"style", "/a~2", "/~"})
    {
        SCOPED_TRACE(key);
        EXPECT_THROW(quelvo::JsonKey{key}, json::parse_error);
    }
}
