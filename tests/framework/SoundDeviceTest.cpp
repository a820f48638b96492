/*
 * Points the standard error descriptor at a file and writes by four routes inside a
 * QuietStandardError scope: stdio, a raw write, SFML's stream and warn. Text and a warning sent
 * after the scope must be the only ones to arrive, in the file and in the capture.
 */
#include "framework/SoundDevice.hpp"

#include "framework/Warning.hpp"
#include "support/TestSupport.hpp"

#include <SFML/System/Err.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

using quelvo::QuietStandardError;
using quelvo::test::TempDir;
using quelvo::test::WarningCapture;

TEST(QuietStandardError, DropsWhatIsWrittenInsideAndKeepsWhatComesAfter)
{
    TempDir dir;
    const std::string file = dir.path() + "/stderr.txt";
    // Empties the stdio buffer first, so that older text does not end up in the test's file.
    std::fflush(stderr);
    // Keeps a second descriptor for the real standard error, to put it back at the end.
    const int saved = ::dup(STDERR_FILENO);
    const int target = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(target, 0);
    ::dup2(target, STDERR_FILENO);
    ::close(target);
    WarningCapture warnings;
    {
        const QuietStandardError quiet;
        std::fputs("hidden by stdio\n", stderr);
        if (::write(STDERR_FILENO, "hidden raw\n", 11) != 11)
            ADD_FAILURE() << "write";
        sf::err() << "hidden library line" << std::endl;
        quelvo::warn("hidden warning");
    }
    std::fputs("shown\n", stderr);
    // Must come before the descriptor is restored, or buffered text could miss the file.
    std::fflush(stderr);
    quelvo::warn("kept warning");
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);

    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "shown\n");
    EXPECT_EQ(warnings.lines(), std::vector<std::string>{"kept warning"});
}
