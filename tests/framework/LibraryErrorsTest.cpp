/*
 * Feeds text to a stream while a LibraryErrors object is attached and checks which lines turn into
 * warnings. Repeats, blank lines and lines on the ignore list must vanish, and once the scope ends
 * the stream must write to its own buffer again.
 */
#include "framework/LibraryErrors.hpp"

#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

#include <sstream>

using quelvo::LibraryErrors;
using quelvo::test::WarningCapture;

TEST(LibraryErrors, EachDistinctLineBecomesOneWarning)
{
    WarningCapture warnings;
    std::ostringstream stream;
    {
        const LibraryErrors errors(stream, {"harmless notice"});
        for (int frame = 0; frame < 50; ++frame)
            stream << "An internal call failed in Source.cpp(37).\nExpression:\n   call()\n\n";
        stream << "harmless notice\n";
        stream << "Failed to load image \"a.png\"" << std::endl;
        stream << "  \t\n";
        // No line break follows, so this unfinished line must still be reported by the time the
        // scope has ended.
        stream << "last words";
    }
    EXPECT_EQ(warnings.lines(),
              (std::vector<std::string>{"An internal call failed in Source.cpp(37).",
                                        "Expression:", "   call()",
                                        "Failed to load image \"a.png\"", "last words"}));
    // The stream has its own buffer back.
    stream << "after";
    EXPECT_EQ(stream.str(), "after");
    EXPECT_EQ(warnings.lines().size(), 5u);
}
