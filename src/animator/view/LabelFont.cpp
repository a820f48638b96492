/*
 * Reads the font file at most once per object and remembers the outcome, a failure included.
 */
#include "animator/view/LabelFont.hpp"

#include <filesystem>
#include <system_error>

namespace quelvo
{

bool LabelFont::load()
{
    if (mTried)
        return mLoaded;
    mTried = true;
    std::error_code error;
    mLoaded = std::filesystem::is_regular_file(scPath, error) && mFont.loadFromFile(scPath);
    return mLoaded;
}

} // namespace quelvo
