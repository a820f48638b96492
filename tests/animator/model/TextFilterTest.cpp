/*
 * Checks which names pass a filter of comma-separated terms, how a long text is cut to fit a fixed
 * buffer, and when an edit of that buffer takes effect. The table test runs each filter text over
 * one shared list through a helper that keeps the order of the names, so the expected lists must
 * follow that order too. The later tests work on the bytes of UTF-8 text and on the step from
 * edited text to new terms.
 */
#include "animator/model/TextFilter.hpp"

#include <gtest/gtest.h>

#include <vector>

using quelvo::TextFilter;

namespace
{

std::vector<std::string> passing(const std::string& filterText,
                                 const std::vector<std::string>& names)
{
    const TextFilter filter(filterText);
    std::vector<std::string> result;
    for (const auto& name : names)
    {
        if (filter.passes(name))
            result.push_back(name);
    }
    return result;
}

const std::vector<std::string> scNames = {"Walk.png", "idle.png", "run_walk.bmp", "RUN.jpg",
                                          "notes.txt"};

} // namespace

TEST(TextFilter, Rules)
{
    struct Case
    {
        const char* filter;
        std::vector<std::string> expected;
    };
    // The first term that matches a name decides: Walk.png passes "png,-walk" but not "-walk,png".
    // A name no term matches passes if the terms only exclude, and fails once one of them
    // includes.
    const Case cases[] = {
        {"", scNames},
        {"walk", {"Walk.png", "run_walk.bmp"}},
        {"-walk", {"idle.png", "RUN.jpg", "notes.txt"}},
        {"walk,run", {"Walk.png", "run_walk.bmp", "RUN.jpg"}},
        {"png,-walk", {"Walk.png", "idle.png"}},
        {"-walk,png", {"idle.png"}},
        {" \twalk\t , ,", {"Walk.png", "run_walk.bmp"}},
        {",,", scNames},
        {".png,.jpg,.bmp", {"Walk.png", "idle.png", "run_walk.bmp", "RUN.jpg"}},
        {"-txt,-png", {"run_walk.bmp", "RUN.jpg"}},
        {"-", {}},
        {"wa lk", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.filter + "\"");
        EXPECT_EQ(passing(c.filter, scNames), c.expected);
    }
}

TEST(TextFilter, CaseFoldingIsAsciiOnly)
{
    EXPECT_EQ(passing("\xC3\xA9t\xC3\xA9", {"\xC3\x89T\xC3\x89.png", "\xC3\xA9T\xC3\xA9.png"}),
              (std::vector<std::string>{"\xC3\xA9T\xC3\xA9.png"}));
}

TEST(TextFilter, TextIsCutOnACharacterBoundary)
{
    // 127 two-byte characters and one more: 256 bytes do not fit in 255.
    std::string text;
    for (int i = 0; i < 128; ++i)
        text += "\xC3\xA9";
    const TextFilter filter(text);
    EXPECT_EQ(filter.getText().size(), 254u);
    EXPECT_EQ(filter.getText(), text.substr(0, 254));

    // Five bytes leave room for four and the closing zero, while "ab" and the three-byte character
    // need five.
    char field[5];
    quelvo::copyTruncated("ab\xE2\x82\xAC", field, sizeof field);
    EXPECT_STREQ(field, "ab") << "a three-byte character that does not fit is left out whole";
}

TEST(TextFilter, RebuildReadsTheEditedField)
{
    TextFilter filter("walk");
    std::snprintf(filter.getBuffer(), TextFilter::scBufferSize, "idle");
    EXPECT_FALSE(filter.passes("idle.png")) << "terms change only on rebuild";
    filter.rebuild();
    EXPECT_TRUE(filter.passes("idle.png"));
    EXPECT_FALSE(filter.passes("walk.png"));
}
