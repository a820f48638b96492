// Any layout file and stored selections, driving the animation the way the
// animator screen does: choose the stored style and pose, then a few dozen
// steps of the frame clock with the panel's controls used in between.
//
// Input: the text of data/layouts.json, a NUL, then the stored indices, the
// sheet size and the steps (see LLVMFuzzerTestOneInput). The JSON library's
// errors end the program's run with a report, so they end this one; a crash,
// a sanitizer report or a frame outside its pose is a finding.

#include "FuzzSupport.hpp"
#include "framework/Utility.hpp"
#include "states/SheetLayout.hpp"

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using nlohmann::json;
using namespace quelvo;
using namespace quelvo::fuzz;

namespace
{

constexpr int scMaxSteps = 48;
constexpr int scStepMicroseconds = 16666;

// An index as a settings file may hold one: mostly near the lists' sizes,
// sometimes anything.
int storedIndex(FuzzedDataProvider& input)
{
    return input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 12)
                               : input.ConsumeIntegral<int>();
}

bool isIndexOf(int index, const std::vector<std::string>& list)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

// The animator's selection and clock, with its update rules.
class Animator
{
public:
    Animator(const json& layouts, sf::Vector2u sheetSize) : mLayouts(layouts), mSheet(sheetSize)
    {
        mStyles = keysOf(mLayouts);
    }

    void choose(int style, int pose)
    {
        if (style < 0)
            return;
        if (isIndexOf(style, mStyles))
            mStyleName = mStyles[static_cast<std::size_t>(style)];
        if (!mStyleName.empty() && pose >= 0)
        {
            mPoses = keysOf(styleOf(mLayouts, mStyleName).at("poses"));
            if (isIndexOf(pose, mPoses))
                mPoseName = mPoses[static_cast<std::size_t>(pose)];
        }
        updateFrame(true);
    }

    void pickStyle(int index)
    {
        if (!isIndexOf(index, mStyles))
            return;
        mStyleName = mStyles[static_cast<std::size_t>(index)];
        mPoses = keysOf(styleOf(mLayouts, mStyleName).at("poses"));
        mPoseName = mPoses.empty() ? std::string() : mPoses.front();
        updateFrame(true);
    }

    void pickPose(int index)
    {
        if (!isIndexOf(index, mPoses))
            return;
        mPoseName = mPoses[static_cast<std::size_t>(index)];
        updateFrame(true);
    }

    void play()
    {
        const std::size_t count = poseChosen() ? frameCountOf(pose()) : 0;
        if (count > 0 && static_cast<std::size_t>(mFrame) == count - 1)
        {
            if (loopsOf(pose()))
                mPaused = false;
            else
                updateFrame(true);
        }
        else
        {
            mPaused = false;
        }
    }

    void pause() { mPaused = true; }

    // The frame slider, which offers the pose's frames only.
    void showFrame(FuzzedDataProvider& input)
    {
        if (!poseChosen())
            return;
        const std::size_t count = frameCountOf(pose());
        if (count == 0)
            return;
        const int last = static_cast<int>(std::min<std::size_t>(count, INT32_MAX) - 1);
        mFrame = input.ConsumeIntegralInRange(0, last);
    }

    void setSpeed(int speed) { mSpeed = speed; }

    void step(float seconds)
    {
        if (!mPaused && poseChosen() && unplayableReason(style(), pose()).empty())
        {
            stepFrameClock(pose(), seconds, mSpeed, mFrame, mFrameTime, mPaused);
            FUZZ_REQUIRE(mFrame >= 0 && static_cast<std::size_t>(mFrame) < frameCountOf(pose()));
            if (mPaused)
                FUZZ_REQUIRE(!loopsOf(pose()) &&
                             static_cast<std::size_t>(mFrame) == frameCountOf(pose()) - 1);
        }
        updateFrame(false);
    }

private:
    bool poseChosen() const { return !mStyleName.empty() && !mPoseName.empty(); }
    const json& style() const { return styleOf(mLayouts, mStyleName); }
    const json& pose() const { return poseOf(mLayouts, mStyleName, mPoseName); }

    void updateFrame(bool reset)
    {
        if (reset)
        {
            mPaused = false;
            mFrame = 0;
        }
        if (!poseChosen())
            return;
        const sf::Vector2i grid = gridOf(style());
        const std::size_t count = frameCountOf(pose());
        if (grid.x < 1 || grid.y < 1 || count == 0)
            return;
        const int last = static_cast<int>(std::min<std::size_t>(count, INT32_MAX) - 1);
        const int frame = std::clamp(mFrame, 0, last);
        const int cell = cellOf(pose(), static_cast<std::size_t>(frame));
        const sf::IntRect rect = cellRect(mSheet, grid, cell);

        // Every cell is one grid step of the sheet, and a cell of the grid
        // lies on the sheet.
        FUZZ_REQUIRE(rect.width == static_cast<int>(mSheet.x / static_cast<unsigned>(grid.x)));
        FUZZ_REQUIRE(rect.height == static_cast<int>(mSheet.y / static_cast<unsigned>(grid.y)));
        const long long cells = static_cast<long long>(grid.x) * grid.y;
        if (cell >= 0 && cell < cells)
        {
            FUZZ_REQUIRE(rect.left >= 0 && rect.top >= 0);
            FUZZ_REQUIRE(static_cast<long long>(rect.left) + rect.width <= mSheet.x);
            FUZZ_REQUIRE(static_cast<long long>(rect.top) + rect.height <= mSheet.y);
        }
    }

    const json& mLayouts;
    sf::Vector2u mSheet;
    std::vector<std::string> mStyles;
    std::vector<std::string> mPoses;
    std::string mStyleName;
    std::string mPoseName;
    int mFrame = 0;
    float mFrameTime = 0.f;
    bool mPaused = false;
    int mSpeed = 6;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [layoutText, rest] = splitAtNul(data, size);
    FuzzedDataProvider input(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
    const std::filesystem::path path = scratchFolder() / "layouts.json";
    placeFile(path, layoutText);

    try
    {
        const json layouts = readJson(path.string());
        const int style = storedIndex(input);
        const int pose = storedIndex(input);
        const sf::Vector2u sheet(input.ConsumeIntegralInRange(0u, 1u << 14),
                                 input.ConsumeIntegralInRange(0u, 1u << 14));
        Animator animator(layouts, sheet);
        animator.setSpeed(input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 60)
                                              : input.ConsumeIntegral<int>());
        animator.choose(style, pose);

        for (int i = 0; i < scMaxSteps && input.remaining_bytes() > 0; ++i)
        {
            switch (input.ConsumeIntegralInRange(0, 11))
            {
            case 0:
                animator.pickStyle(input.ConsumeIntegralInRange(0, 15));
                break;
            case 1:
                animator.pickPose(input.ConsumeIntegralInRange(0, 15));
                break;
            case 2:
                animator.play();
                break;
            case 3:
                animator.pause();
                break;
            case 4:
                animator.showFrame(input);
                break;
            case 5:
                animator.setSpeed(input.ConsumeIntegral<int>());
                break;
            case 6:
                // A step held up by a slow frame.
                animator.step(static_cast<float>(input.ConsumeIntegralInRange(0, 2000000)) * 1e-6f);
                break;
            default:
                animator.step(static_cast<float>(scStepMicroseconds) * 1e-6f);
                break;
            }
        }
    }
    catch (const json::exception&)
    {
    }
    catch (const std::runtime_error&)
    {
        // readJson's refusal of a file nested too deep.
    }
    return 0;
}
