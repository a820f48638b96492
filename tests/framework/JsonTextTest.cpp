/*
 * Checks both layouts that jsonText offers by comparing complete strings. A shared set of
 * documents runs through each mode: one layout must equal the library's own dump(2), and the other
 * must parse back to the same value, which proves that no data is lost but says nothing of its
 * looks. Exact text for the number-list mode is therefore pinned on small documents built inside
 * the tests.
 */
#include "framework/JsonText.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace quelvo;
using nlohmann::json;

namespace
{

// The first document mixes nesting, floats, empty containers, a non-ASCII key and a list of
// several kinds. The bare 42 and the bare string make sure that the top level need not be a
// container.
const json scDocuments[] = {
    json::parse(R"({"Hero": {"cols": 4, "rows": 2, "poses": {"walk": {"frames": [0, 1, 2, 3],
        "loop": true, "durations": [100, 120.5, 80, 1e3]}, "none": {"frames": []}}},
        "ünïcode \"quoted\"": [[1, 2], [3], "text", null, {"a": [true]}], "empty": {}})"),
    json::array(),
    json::object(),
    json(42),
    json("just text"),
};

} // namespace

TEST(JsonText, OneElementALineIsTheLibrarysOwnLayout)
{
    for (const json& document : scDocuments)
        EXPECT_EQ(jsonText(document, JsonArrays::OneElementALine), document.dump(2));
}

TEST(JsonText, NumbersOnOneLineKeepsTheDocumentAndShortensItsLists)
{
    for (const json& document : scDocuments)
        EXPECT_EQ(json::parse(jsonText(document, JsonArrays::NumbersOnOneLine)), document);

    // The library turns a braced list into an object when each element is a pair that starts with
    // a string. The pairs in "pivots" start with numbers, so they stay arrays: the outer list
    // holds lists and is broken up, while [1, 2] and [3, 4] each fit one line.
    const json pose = {{"frames", {0, 1, 2, 3}}, {"loop", true}, {"pivots", {{1, 2}, {3, 4}}}};
    EXPECT_EQ(jsonText(pose, JsonArrays::NumbersOnOneLine), "{\n"
                                                            "  \"frames\": [0, 1, 2, 3],\n"
                                                            "  \"loop\": true,\n"
                                                            "  \"pivots\": [\n"
                                                            "    [1, 2],\n"
                                                            "    [3, 4]\n"
                                                            "  ]\n"
                                                            "}");
    // Beside a shortened list, a part without one keeps the library's layout
    // at its depth; a line break inside a string stays escaped.
    const json nested = json::parse(
        R"({"pose": {"frames": [0, 1], "meta": {"name": "a\nb", "tags": ["x", {}], "e": []}}})");
    // Objects keep their keys sorted, so "e" comes out ahead of "name" and "tags" although it is
    // last in the source.
    EXPECT_EQ(jsonText(nested, JsonArrays::NumbersOnOneLine), "{\n"
                                                              "  \"pose\": {\n"
                                                              "    \"frames\": [0, 1],\n"
                                                              "    \"meta\": {\n"
                                                              "      \"e\": [],\n"
                                                              "      \"name\": \"a\\nb\",\n"
                                                              "      \"tags\": [\n"
                                                              "        \"x\",\n"
                                                              "        {}\n"
                                                              "      ]\n"
                                                              "    }\n"
                                                              "  }\n"
                                                              "}");
    // A list that mixes kinds stays one element a line.
    EXPECT_EQ(jsonText(json::array({1, "two"}), JsonArrays::NumbersOnOneLine),
              "[\n  1,\n  \"two\"\n]");
}

TEST(JsonText, TextThatIsNotUtf8IsRefusedAsByTheLibrary)
{
    // The byte 0xFF occurs nowhere in UTF-8. Building the value does not check this; the error
    // comes when it is turned into text.
    const json bad = {{"name", std::string("\xff\xfe")}};
    EXPECT_THROW(jsonText(bad, JsonArrays::NumbersOnOneLine), json::type_error);
}
