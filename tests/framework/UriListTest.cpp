/*
 * Runs a table of URI lists through filePathsOf and compares the paths it returns. Entries that
 * cannot be used are left out one by one without ending the list, so a good entry behind a bad one
 * must still arrive.
 */
#include "framework/UriList.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quelvo::filePathsOf;

TEST(UriList, LocalFilesAreDecodedInOrderAndEverythingElseIsLeftOut)
{
    struct Case
    {
        const char* name;
        // A std::string with an explicit length can carry a NUL: the closing-NUL row has 17
        // characters of text and the NUL as its 18th.
        std::string list;
        std::vector<std::string> paths;
    };
    // Escapes are decoded once and in either letter case: "%C3%A9" and "%c3%a9" both give the
    // bytes C3 A9, and "100%25.png" gives "100%.png".
    for (const Case& c : std::vector<Case>{
             {"one file, CRLF", "file:///home/ann/hero.png\r\n", {"/home/ann/hero.png"}},
             {"several, in order",
              "file:///a/one.png\r\nfile:///b/two\r\n",
              {"/a/one.png", "/b/two"}},
             {"LF alone, no end", "file:///a\nfile:///b", {"/a", "/b"}},
             {"escapes",
              "file:///home/ann/my%20sheets/%C3%A9t%c3%a9.png\r\n",
              {"/home/ann/my sheets/\xC3\xA9t\xC3\xA9.png"}},
             {"a percent sign itself", "file:///a/100%25.png\r\n", {"/a/100%.png"}},
             {"localhost", "file://localhost/srv/x.zip\r\n", {"/srv/x.zip"}},
             {"one slash", "file:/srv/x.zip\r\n", {"/srv/x.zip"}},
             {"another host", "file://fileserver/srv/x.zip\r\n", {}},
             {"not a file", "https://example.org/x.png\r\nfile:///kept\r\n", {"/kept"}},
             {"comments and blank lines", "# from a file manager\r\n\r\nfile:///a\r\n", {"/a"}},
             {"a broken escape", "file:///a%2\r\nfile:///b%zz\r\nfile:///c\r\n", {"/c"}},
             {"an escaped NUL", "file:///a%00b\r\n", {}},
             {"a closing NUL", std::string("file:///a/b.png\r\n\0", 18), {"/a/b.png"}},
             {"a relative path", "file:a/b\r\n", {}},
             {"nothing", "", {}},
         })
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filePathsOf(c.list), c.paths);
    }
}
