// Any layout file and stored selections, driving the animation the way the
// animator screen does: choose the stored style and pose, then a few dozen
// steps of the frame clock with the panel's controls used in between.
//
// Input: the text of data/layouts.json, a NUL, then the stored indices, the
// sheet size and the steps (see LLVMFuzzerTestOneInput). The JSON library's
// errors end the program's run with a report, so they end this one; a crash,
// a sanitizer report or a frame outside its pose is a finding.

#include "FuzzSupport.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/PoseTiming.hpp"
#include "animator/model/SheetLayout.hpp"
#include "animator/model/StyleFrames.hpp"
#include "framework/Utility.hpp"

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

// The animator's own animation, checked after every call: the frame stays
// inside its pose, a pause at the end only happens to a pose that does not
// loop, and the cell shown is one grid step of the sheet, on the sheet.
class Checked
{
public:
    Checked(const json& layouts, sf::Vector2u sheetSize, int speed)
        : mAnimation(layouts, speed), mSheet(sheetSize)
    {
    }

    void choose(int style, int pose)
    {
        mAnimation.restoreSelection(style, pose);
        check();
    }

    void pickStyle(int index)
    {
        mAnimation.pickStyle(index);
        check();
    }

    void pickPose(int index)
    {
        mAnimation.pickPose(index);
        check();
    }

    void play()
    {
        mAnimation.play();
        check();
    }

    void pause() { mAnimation.pause(); }

    // The frame slider, which offers the pose's frames only.
    void showFrame(FuzzedDataProvider& input)
    {
        const std::size_t count = mAnimation.frameCount();
        if (count == 0)
            return;
        const int last = static_cast<int>(std::min<std::size_t>(count, INT32_MAX) - 1);
        mAnimation.setFrame(input.ConsumeIntegralInRange(0, last));
        check();
    }

    void setSpeed(int speed) { mAnimation.setFrameSpeed(speed); }

    void step(float seconds)
    {
        const bool wasPaused = mAnimation.isPaused();
        mAnimation.update(sf::seconds(seconds));
        if (mAnimation.hasPose() && mAnimation.unplayableNote().empty())
        {
            const int frame = mAnimation.frame();
            const std::size_t count = mAnimation.frameCount();
            FUZZ_REQUIRE(frame >= 0 && static_cast<std::size_t>(frame) < count);
            if (mAnimation.isPaused() && !wasPaused)
            {
                const PlayedPose& pose = *mAnimation.playedPose();
                // The last place of its play order: the last frame forward, the first
                // reversed or back from a ping-pong.
                FUZZ_REQUIRE(!pose.loop);
                FUZZ_REQUIRE(static_cast<std::size_t>(frame) ==
                             entryAt(pose, playLength(pose) - 1));
            }
        }
        check();
    }

private:
    const json& mLayouts() const { return mAnimation.getLayouts(); }

    void check()
    {
        const sf::IntRect rect = mAnimation.currentCell(mSheet);
        if (!mAnimation.hasPose() || rect == sf::IntRect())
            return;
        const json& style = styleOf(mLayouts(), mAnimation.styleName());
        // Rectangles listed in the file are drawn as listed.
        if (hasFrameRects(style))
            return;
        const json& pose = poseOf(mLayouts(), mAnimation.styleName(), mAnimation.poseName());
        const sf::Vector2i grid = gridOf(style);
        const int last = static_cast<int>(std::min<std::size_t>(frameCountOf(pose), INT32_MAX) - 1);
        const int cell =
            cellOf(pose, static_cast<std::size_t>(std::clamp(mAnimation.frame(), 0, last)));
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

    Animation mAnimation;
    sf::Vector2u mSheet;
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
        Checked animator(layouts, sheet,
                         input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 60)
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
