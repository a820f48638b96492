// Sustained use: the real program driven through its panel without a pause (sheets opened from
// the list, styles and poses changed, the filter typed, the folder switched between a folder and
// an archive and searched again and again) while its resident memory and open descriptors are
// sampled. Neither may keep growing. The suite runs it for SOAK_SECONDS (12 by default);
// `make soak` runs it for five minutes.
#include "reliability/ReliabilitySupport.hpp"
#include "support/PanelMap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>

namespace quelvo::test
{
namespace
{

using SteadyClock = std::chrono::steady_clock;

// Panel places (window coordinates) with the default style.
const sf::Vector2i scStyleCombo = panelPoint("Sheet Style");
const sf::Vector2i scPoseCombo = panelPoint("Pose");
// Added to a combo's y to reach the first row of its opened list; further rows follow at
// scItemHeight each.
const int scComboFirstItemBelow = scComboListOffset;
const int scItemHeight = scPanelRowHeight;
const sf::Vector2i scPlayButton = panelPoint("Play");
const sf::Vector2i scPauseButton = panelPoint("Pause");
const sf::Vector2i scPathField = panelPoint("Files Path");
const sf::Vector2i scSearchButton = panelPoint("Search Files");
const sf::Vector2i scFilterField = panelPoint("Filter##Files Filter");
const sf::Vector2i scFirstListItem = panelPoint("##Files List:first");
const sf::Vector2i scCanvas(480, 360);

// Growth allowed between the first and the last third of the run, after warm-up.
const long scRssSlackKb = 4 * 1024;

// One reading of the running program; seconds count from the start of the action loop, not from
// the program's launch.
struct Sample
{
    double seconds;
    long rssKb;
    long descriptors;
};

// Values under 10 are raised to 10, and text that is no number counts as 0, so it gives 10 and not
// the default 12.
int soakSeconds()
{
    if (const char* text = std::getenv("SOAK_SECONDS"))
        return std::max(10, std::atoi(text));
    return 12;
}

void click(const ProgramRun& run, sf::Vector2i at)
{
    run.click(at.x, at.y);
}

// The click gives the field the keyboard, then everything in it is selected and deleted before
// typing; an empty text therefore just clears it.
void replaceText(const ProgramRun& run, sf::Vector2i field, const std::string& text)
{
    click(run, field);
    run.pressKey("ctrl+a");
    run.pressKey("BackSpace");
    if (!text.empty())
        run.typeText(text);
}

TEST(Soak, SustainedUseKeepsMemoryAndDescriptorsFlat)
{
    const int seconds = soakSeconds();
    ProgramRun run;
    run.writeFile("json/config.json", quickStartSettings().dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    // The clicks below need a loaded sheet, so the loop starts only once the title names one.
    ASSERT_TRUE(run.waitForTitle("Murvane - character_adventurer.png"));

    const auto started = SteadyClock::now();
    const auto deadline = started + std::chrono::seconds(seconds);
    // Aims at 40 samples within limits: 12 s gives 300 ms, raised to 500 (about 24 samples); 300 s
    // gives 7500 ms, lowered to 5000 (about 60).
    const auto interval = std::chrono::milliseconds(std::clamp(seconds * 1000 / 40, 500, 5000));
    auto nextSample = started;
    std::vector<Sample> samples;
    std::map<std::string, int> actions;
    bool inArchive = false;

    // The deadline is checked between steps only, so the last step may run a little past it.
    for (int step = 0; SteadyClock::now() < deadline; ++step)
    {
        ASSERT_TRUE(run.running()) << "the program ended under use:\n" << run.standardError();
        // Eight steps make a round; step / 8 is the round's number, which the cases use to vary
        // their choice.
        switch (step % 8)
        {
        case 0:
        case 4:
            // Rows 0 to 3 take turns by round, and both picks of a round hit the same row: round 5
            // clicks row 1.
            click(run, {scFirstListItem.x, scFirstListItem.y + scItemHeight * ((step / 8) % 4)});
            ++actions["sheet picked from the list"];
            break;
        case 1:
            click(run, scStyleCombo);
            click(run, {scStyleCombo.x,
                        scStyleCombo.y + scComboFirstItemBelow + scItemHeight * ((step / 8) % 2)});
            ++actions["style picked"];
            break;
        case 2:
            click(run, scPoseCombo);
            // The pose changes every second round and the style every round, so four rounds go
            // through all four pairings of their first two items.
            click(run, {scPoseCombo.x,
                        scPoseCombo.y + scComboFirstItemBelow + scItemHeight * ((step / 16) % 2)});
            ++actions["pose picked"];
            break;
        case 3:
            replaceText(run, scFilterField, (step / 8) % 2 == 0 ? "knight" : "e");
            // Clearing the filter brings back the whole list for the row click of the next step.
            replaceText(run, scFilterField, "");
            ++actions["filter typed and cleared"];
            break;
        case 5:
            // Switches in rounds 0, 3, 6 and so on, first to the archive; each place is thus
            // searched three times before the next switch.
            if ((step / 8) % 3 == 0)
            {
                inArchive = !inArchive;
                replaceText(run, scPathField,
                            inArchive ? "textures/examples.zip" : "textures/examples");
                ++actions["folder switched"];
            }
            click(run, scSearchButton);
            ++actions["search"];
            break;
        case 6:
            // Even rounds scroll one way and odd rounds back by as much, so the zoom doesn't drift
            // to a limit.
            run.scroll(scCanvas.x, scCanvas.y, (step / 8) % 2 == 0 ? 2 : -2);
            ++actions["zoomed"];
            break;
        default:
            click(run, scPauseButton);
            click(run, scPlayButton);
            ++actions["paused and played"];
            break;
        }

        if (SteadyClock::now() >= nextSample)
        {
            const std::optional<long> rss = procStatusKb(run.pid(), "VmRSS");
            const std::optional<long> descriptors = openDescriptors(run.pid());
            ASSERT_TRUE(rss && descriptors);
            samples.push_back({std::chrono::duration<double>(SteadyClock::now() - started).count(),
                               *rss, *descriptors});
            // Advances from the planned time, not from now: after a slow step the following steps
            // each take a sample until the schedule is caught up.
            nextSample += interval;
        }
    }

    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit().exitedWith(0)) << run.standardError();
    EXPECT_TRUE(parsedJson(run.readFile("json/config.json")));

    // After a warm-up of a tenth of the run, the first and last thirds of the samples.
    std::vector<Sample> settled;
    // With 12 s, samples taken before 1.2 s are dropped.
    for (const Sample& sample : samples)
        if (sample.seconds >= seconds * 0.1)
            settled.push_back(sample);
    // Six samples make each third at least two long.
    ASSERT_GE(settled.size(), 6u);
    // Rounds down: 23 samples give thirds of 7, and the 9 in the middle are not compared.
    const std::size_t third = settled.size() / 3;
    // Takes the field as a member pointer, so one helper serves both memory and descriptors; an
    // empty range gives 0.
    auto maxOf = [](auto first, auto last, long Sample::*field)
    {
        long result = 0;
        for (auto it = first; it != last; ++it)
            result = std::max(result, (*it).*field);
        return result;
    };
    const long firstRss = maxOf(settled.begin(), settled.begin() + third, &Sample::rssKb);
    const long lastRss = maxOf(settled.end() - third, settled.end(), &Sample::rssKb);
    const long firstFds = maxOf(settled.begin(), settled.begin() + third, &Sample::descriptors);
    const long lastFds = maxOf(settled.end() - third, settled.end(), &Sample::descriptors);

    std::cout << "[ figures  ] soak of " << seconds << " s, " << samples.size()
              << " samples; actions:";
    for (const auto& [action, count] : actions)
        std::cout << " " << action << " " << count << ";";
    std::cout << "\n[ figures  ] RSS kB first sample " << samples.front().rssKb
              << ", max first third " << firstRss << ", max last third " << lastRss
              << ", overall max " << maxOf(samples.begin(), samples.end(), &Sample::rssKb)
              << "; descriptors max first third " << firstFds << ", last third " << lastFds
              << "\n[ figures  ] samples (s: RSS kB / fds):";
    // Seconds are cut to whole numbers, so samples 500 ms apart can show the same label.
    for (const Sample& sample : samples)
        std::cout << " " << static_cast<int>(sample.seconds) << ": " << sample.rssKb << "/"
                  << sample.descriptors;
    std::cout << std::endl;

    if (scMemoryMeasurable)
    {
        // Peaks are compared, with 4096 kB to spare: a first peak of 50000 kB lets the last reach
        // 54096.
        EXPECT_LE(lastRss, firstRss + scRssSlackKb) << "resident memory keeps growing";
    }
    // Descriptors get no slack: a last peak just one higher fails.
    EXPECT_LE(lastFds, firstFds) << "descriptors keep growing";
}

} // namespace
} // namespace quelvo::test
