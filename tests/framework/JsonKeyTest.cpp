#include "framework/JsonKey.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using nlohmann::json;
using quelvo::JsonKey;

namespace
{

const char* const scDocument = R"({"a": {"b": 1}, "n": null, "list": [1, 2], "s": 5, "o": {},
    "deep": [[null]], "a/b": {"c~d": 1}})";

struct CreateCase
{
    const char* document;
    const char* key;
    // Whether create() makes the value; where it does not, the document
    // must come out unchanged.
    bool creates;
};

const CreateCase scCreateCases[] = {
    {scDocument, "/a/c", true},
    {scDocument, "/new/deep/key", true},
    {scDocument, "/new/0/1", true},
    {scDocument, "/new/2/a", true},
    {scDocument, "/n/x", true},
    {scDocument, "/n/0", true},
    {scDocument, "/n/3/x", true},
    {scDocument, "/list/2", true},
    {scDocument, "/list/5/x", true},
    {scDocument, "/o/0", true},
    {scDocument, "/o/-", true},
    {scDocument, "/o/", true},
    {scDocument, "/deep/0/3", true},
    {scDocument, "/deep/1/0", true},
    {scDocument, "/a~1b/e~1f", true},
    {"{}", "/style/colors/5/x", true},
    {"null", "/style/alpha", true},
    // There already.
    {scDocument, "/a/b", false},
    {scDocument, "/a~1b/c~0d", false},
    {scDocument, "", false},
    // Read specially by the library: an append, a refused index, a name
    // where an index goes, a scalar on the way.
    {scDocument, "/list/-", false},
    {scDocument, "/n/-", false},
    {scDocument, "/new/-/x", false},
    {scDocument, "/list/01", false},
    {scDocument, "/n/01", false},
    {scDocument, "/n/", false},
    {scDocument, "/new/00", false},
    {scDocument, "/x/1234567890", false},
    {scDocument, "/list/x", false},
    {scDocument, "/a/b/c", false},
    {scDocument, "/s/x", false},
    {"[1]", "/a", false},
    {"7", "/a", false},
};

} // namespace

// create() is a shortcut for the library's creating access: where it
// creates, the document is what that access makes of it, and the value it
// returns is the one the key then names; where it does not, it changed
// nothing.
TEST(JsonKey, CreateMakesWhatTheLibrarysCreatingAccessMakes)
{
    for (const CreateCase& test : scCreateCases)
    {
        SCOPED_TRACE(std::string(test.document) + " key '" + test.key + "'");
        const json original = json::parse(test.document);
        const JsonKey key(test.key);
        json created = original;
        const json* value = key.create(created);
        EXPECT_EQ(value != nullptr, test.creates);
        if (!value)
        {
            EXPECT_EQ(created, original);
            continue;
        }
        json byLibrary = original;
        ASSERT_NO_THROW(byLibrary[key.pointer()]);
        EXPECT_TRUE(value->is_null());
        EXPECT_EQ(value, &created.at(key.pointer()));
        EXPECT_EQ(created, byLibrary);
        EXPECT_EQ(created.dump(), byLibrary.dump());
    }
}
