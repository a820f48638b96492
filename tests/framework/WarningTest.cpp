/*
 * Checks that warn() hands a line to the innermost live ScopedWarningSink alone and that leaving a
 * scope puts the enclosing sink back, by sorting three warnings into two vectors that outlive both
 * sinks.
 */
#include "framework/Warning.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quelvo::ScopedWarningSink;
using quelvo::warn;

TEST(Warning, NestedSinksEachHoldTheirScopeAndRestoreThePreviousOne)
{
    std::vector<std::string> outer;
    std::vector<std::string> inner;
    {
        ScopedWarningSink outerScope([&](const std::string& line) { outer.push_back(line); });
        warn("first");
        {
            ScopedWarningSink innerScope([&](const std::string& line) { inner.push_back(line); });
            warn("second");
        }
        warn("third");
    }
    EXPECT_EQ(outer, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(inner, (std::vector<std::string>{"second"}));
}
