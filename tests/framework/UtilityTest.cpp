/*
 * Checks reading and writing of JSON files against real files in temporary folders, then a few
 * vector helpers. Reading must tell three failures apart: a file that cannot be read, text nested
 * too deeply, and the library's own parse error. Writing must be all or nothing: after a failure
 * the earlier content is unchanged and no extra file lies beside it. Links and permissions of the
 * target have to survive a successful write.
 */
#include "framework/Utility.hpp"
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <sys/stat.h>

using nlohmann::json;
using quelvo::readJson;
using quelvo::writeJson;
using quelvo::test::TempDir;

namespace
{

// A depth of 3 gives "[[[]]]", so the argument is exactly the number of nested arrays.
std::string nested(int depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// Counts the direct entries of the folder, which is how the write tests notice a temporary file
// left behind.
std::size_t filesIn(const std::string& dir)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++count;
    return count;
}

} // namespace

struct ReadCase
{
    const char* name;
    std::string text;
    const char* expected; // null: the library's parse error
};

TEST(ReadJson, ParsesTheFirstValueOfTheFile)
{
    // Reading stops after the first complete value, so "42 [[[[" gives 42 and the open brackets
    // behind it do no harm. A file without any value is an error, not null.
    const ReadCase cases[] = {
        {"trailing text ignored", "{}garbage", "{}"},
        {"byte-order mark skipped", "\xEF\xBB\xBF{\"a\": 1}", "{\"a\": 1}"},
        {"carriage returns are white space", "{\r\n  \"a\": [1,\r\n 2]\r\n}\r\n",
         "{\"a\": [1, 2]}"},
        {"scalar top level", "42 [[[[", "42"},
        {"empty file", "", nullptr},
        {"white space only", "  \n\t ", nullptr},
        {"syntax error", "{\"a\": }", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("f.json", c.text);
        if (c.expected)
        {
            EXPECT_EQ(readJson(dir.file("f.json")), json::parse(c.expected));
        }
        else
        {
            EXPECT_THROW(readJson(dir.file("f.json")), json::parse_error);
        }
    }
}

TEST(ReadJson, NestingLimitCountsOnlyBrackets)
{
    TempDir dir;
    // Brackets inside a string are text and not nesting, so all 2000 must come back.
    dir.write("strings.json", "{\"a\": \"" + std::string(2000, '[') + "\"}");
    EXPECT_EQ(readJson(dir.file("strings.json"))["a"].get<std::string>().size(), 2000u);
    // The bound itself is still allowed; one level more is refused in the test further down.
    dir.write("deep.json", nested(quelvo::scMaxJsonDepth));
    EXPECT_TRUE(readJson(dir.file("deep.json")).is_array());
    // A document at the bound is written back as it was read, and reads again.
    const json deep = readJson(dir.file("deep.json"));
    writeJson(dir.file("again.json"), deep);
    EXPECT_EQ(readJson(dir.file("again.json")), deep);
}

TEST(ReadJson, UnreadableFileRaisesTheReadError)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder.json"));
    ::mkfifo(dir.file("pipe.json").c_str(), 0644);
    // Nobody opens the pipe for writing, so an ordinary blocking open would hang the test. It must
    // fail at once with the same message as the missing file and the folder.
    for (const char* name : {"absent.json", "folder.json", "pipe.json"})
    {
        SCOPED_TRACE(name);
        try
        {
            readJson(dir.file(name));
            FAIL() << "no error";
        }
        catch (const json::exception&)
        {
            FAIL() << "library error instead of the read error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), "readJson - Failed to read " + dir.file(name));
        }
    }
}

TEST(ReadJson, RefusesNestingTheParserCannotSurvive)
{
    // 100,000 levels crash the library's parser outright; 10,000 would be
    // written back as hundreds of megabytes of indentation.
    const auto objects = [](int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "{\"a\":";
        return text + "0" + std::string(depth, '}');
    };
    // The last row never closes its brackets, so the depth must be judged while they open and not
    // from matching pairs.
    const std::pair<std::string, std::string> cases[] = {
        {"arrays just past the bound", nested(quelvo::scMaxJsonDepth + 1)},
        {"10,000 arrays", nested(10000)},
        {"100,000 arrays", nested(100000)},
        {"10,000 objects", objects(10000)},
        {"100,000 arrays never closed", "{\"a\":" + std::string(100000, '[')},
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE(name);
        TempDir dir;
        dir.write("deep.json", text);
        try
        {
            readJson(dir.file("deep.json"));
            FAIL() << "accepted";
        }
        catch (const json::exception&)
        {
            FAIL() << "reached the library";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()),
                      "readJson - Failed to parse " + dir.file("deep.json"));
        }
    }
}

TEST(WriteJson, WritesTheExactLayout)
{
    struct Case
    {
        json document;
        std::string text;
    };
    // "zoomLevel" is set first but written second, because objects are sorted by key. Indexing the
    // missing "background" creates it as an object.
    json ordered = json::object();
    ordered["zoomLevel"] = 1;
    ordered["background"]["r"] = 128;
    // A newline follows each document, and empty containers stay on one line. The float 0.1f
    // widened to double is no longer 0.1, so it is written with the digits needed to read back the
    // same double.
    const Case cases[] = {
        {ordered, "{\n  \"background\": {\n    \"r\": 128\n  },\n  \"zoomLevel\": 1\n}\n"},
        {json::object(), "{}\n"},
        {json::array(), "[]\n"},
        {json{{"a", json::array()}, {"b", json::object()}}, "{\n  \"a\": [],\n  \"b\": {}\n}\n"},
        {json{{"list", {1, true, nullptr}}},
         "{\n  \"list\": [\n    1,\n    true,\n    null\n  ]\n}\n"},
        {json{{"text", "Gr\xC3\xBC\xC3\x9F \"q\""}},
         "{\n  \"text\": \"Gr\xC3\xBC\xC3\x9F \\\"q\\\"\"\n}\n"},
        {json{{"alpha", static_cast<double>(0.1f)}}, "{\n  \"alpha\": 0.10000000149011612\n}\n"},
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        writeJson(dir.file("out.json"), c.document);
        EXPECT_EQ(dir.read("out.json"), c.text);
        EXPECT_EQ(readJson(dir.file("out.json")), c.document);
    }
}

TEST(WriteJson, ReplacesAnExistingFileWholly)
{
    TempDir dir;
    // The old content is far longer than the new, so anything left of it would show behind the new
    // text.
    dir.write("out.json", std::string(5000, ' ') + "{\"long\": \"old\"}");
    writeJson(dir.file("out.json"), json{{"a", 1}});
    EXPECT_EQ(dir.read("out.json"), "{\n  \"a\": 1\n}\n");
    EXPECT_EQ(filesIn(dir.path()), 1u) << "temporary file left behind";
}

TEST(WriteJson, FailureLeavesThePreviousFileIntact)
{
    const std::string previous = "{\n  \"keep\": true\n}\n";
    const std::string message = "writeJson - Failed to write ";

    {
        SCOPED_TRACE("string that is not UTF-8");
        TempDir dir;
        dir.write("out.json", previous);
        // The library refuses the string while turning it into text; by then the existing file
        // must not have been touched.
        EXPECT_THROW(writeJson(dir.file("out.json"), json{{"bad", "\xFF\xFE"}}), json::type_error);
        EXPECT_EQ(dir.read("out.json"), previous);
        EXPECT_EQ(filesIn(dir.path()), 1u);
    }
    {
        SCOPED_TRACE("read-only file");
        TempDir dir;
        dir.write("out.json", previous);
        ::chmod(dir.file("out.json").c_str(), 0444);
        // Replacing a file by renaming needs write permission on its folder only, so the file's
        // own mode has to be respected separately. Permission bits do not bind root, so this block
        // and the next need an ordinary user.
        try
        {
            writeJson(dir.file("out.json"), json{{"new", 1}});
            FAIL() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()),
                      message + dir.file("out.json") + ": Permission denied");
        }
        EXPECT_EQ(dir.read("out.json"), previous);
        EXPECT_EQ(filesIn(dir.path()), 1u);
    }
    {
        SCOPED_TRACE("read-only folder");
        TempDir dir;
        dir.write("json/out.json", previous);
        ::chmod(dir.file("json").c_str(), 0555);
        // No entry can be added to the folder now. The mode is put back straight after the call so
        // that the checks and the removal of the temporary folder can work.
        EXPECT_THROW(writeJson(dir.file("json/out.json"), json{{"new", 1}}), std::runtime_error);
        ::chmod(dir.file("json").c_str(), 0755);
        EXPECT_EQ(dir.read("json/out.json"), previous);
        EXPECT_EQ(filesIn(dir.file("json")), 1u);
    }
    {
        SCOPED_TRACE("missing folder");
        TempDir dir;
        try
        {
            writeJson(dir.file("missing/out.json"), json::object());
            FAIL() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()),
                      message + dir.file("missing/out.json") + ": No such file or directory");
        }
        // The missing folder is reported and not created.
        EXPECT_FALSE(dir.exists("missing"));
    }
    {
        SCOPED_TRACE("target is a folder");
        TempDir dir;
        std::filesystem::create_directory(dir.file("out.json"));
        // The folder must neither be replaced nor leave a temporary file next to it.
        EXPECT_THROW(writeJson(dir.file("out.json"), json::object()), std::runtime_error);
        EXPECT_TRUE(std::filesystem::is_directory(dir.file("out.json")));
        EXPECT_EQ(filesIn(dir.path()), 1u);
    }
}

// A settings or layout file kept elsewhere behind a link stays there: the
// link is written through, in every link of a chain, and a dangling link
// creates its target.
TEST(WriteJson, WritesThroughSymbolicLinks)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("real"));
    dir.write("real/out.json", "{}");
    // This target is relative and counts from the folder of the link, not from the working
    // directory. The next link is absolute, so the chain out.json, middle.json, real/out.json
    // covers both kinds.
    std::filesystem::create_symlink("real/out.json", dir.file("middle.json"));
    std::filesystem::create_symlink(dir.file("middle.json"), dir.file("out.json"));
    std::filesystem::create_symlink("real/new.json", dir.file("dangling.json"));
    writeJson(dir.file("out.json"), json{{"a", 1}});
    writeJson(dir.file("dangling.json"), json{{"b", 2}});
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("out.json")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("middle.json")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("dangling.json")));
    EXPECT_EQ(dir.read("real/out.json"), "{\n  \"a\": 1\n}\n");
    EXPECT_EQ(dir.read("real/new.json"), "{\n  \"b\": 2\n}\n");

    // The link points to itself. Following it must end in an error rather than run forever, and
    // the link must stay.
    std::filesystem::create_symlink("loop.json", dir.file("loop.json"));
    try
    {
        writeJson(dir.file("loop.json"), json::object());
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()), "writeJson - Failed to write " +
                                                 dir.file("loop.json") +
                                                 ": Too many levels of symbolic links");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("loop.json")));
}

TEST(WriteJson, KeepsTheFilePermissions)
{
    TempDir dir;
    // A mode of 0640 differs from the 0644 a new file commonly gets, so a replacement that forgot
    // to carry the mode over would be noticed.
    dir.write("out.json", "{}");
    ::chmod(dir.file("out.json").c_str(), 0640);
    writeJson(dir.file("out.json"), json{{"a", 1}});
    struct stat info;
    ASSERT_EQ(::stat(dir.file("out.json").c_str(), &info), 0);
    // The mask removes the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(Utility, VectorFunctions)
{
    EXPECT_FLOAT_EQ(quelvo::toRadian(180.f), 3.14159274f);
    EXPECT_FLOAT_EQ(quelvo::toDegree(1.f), 57.2957763671875f);
    // The 3-4-5 triangle gives exact lengths, so the unit vector is 3/5 and 4/5.
    EXPECT_FLOAT_EQ(quelvo::length({3.f, 4.f}), 5.f);
    const sf::Vector2f unit = quelvo::unitVector({3.f, 4.f});
    EXPECT_FLOAT_EQ(unit.x, 0.6f);
    EXPECT_FLOAT_EQ(unit.y, 0.8f);
    // A vector of length zero has no direction and yields NaN instead of an error, so callers must
    // rule it out themselves.
    EXPECT_TRUE(std::isnan(quelvo::unitVector({0.f, 0.f}).x));
}
