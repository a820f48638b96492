/*
 * Turns the text of an Aseprite or TexturePacker description into a style: frame rectangles plus
 * poses that refer to them by index. importDescription() runs the steps in order: depth check,
 * parse, meta, frames, bounds, poses, marks. The pose builders count on readFrames() having
 * returned at least one frame. A step that meets a member that does not fit throws, and the single
 * catch there turns the exception into an importProblem style. gridStyleOf() works on a finished
 * style and rewrites its frame indices as cell numbers when the rectangles form a regular grid.
 */
#include "animator/import/SheetImport.hpp"

#include "animator/import/SheetImportFrames.hpp"
#include "animator/model/StyleFrames.hpp"
#include "framework/JsonConversions.hpp"

#include <algorithm>
#include <cctype>
#include <map>

namespace quelvo::sheetImport
{

namespace
{

using namespace detail;

// A pose name not yet among `poses`: a repeated one gets a number.
std::string freshName(const nlohmann::json& poses, const std::string& name)
{
    std::string fresh = name;
    // A second "walk" becomes "walk 2" and a third "walk 3". The loop also steps over a pose whose
    // own name is already "walk 2".
    for (int n = 2; poses.contains(fresh); ++n)
        fresh = name + " " + std::to_string(n);
    return fresh;
}

// Entry i of "rects" is frame i of the file, and the poses address frames by that index, so the
// order of `frames` must be kept. importDescription() replaces the empty "poses" afterwards.
nlohmann::json styleOf(const std::vector<Frame>& frames)
{
    nlohmann::json rects = nlohmann::json::array();
    for (const Frame& frame : frames)
        rects.push_back(frameRectJson(frame.rect));
    return {{"rects", std::move(rects)}, {"poses", nlohmann::json::object()}};
}

nlohmann::json asepritePoses(const Ordered& document, const std::vector<Frame>& frames)
{
    // readFrame() accepts a frame without a duration and leaves it 0, because it serves both
    // formats. Only here, with the format known, can a missing one be refused.
    for (const Frame& frame : frames)
    {
        if (frame.duration <= 0.0)
            misfit(frame.where + ".duration", "is missing");
    }
    // Builds the pose of the frames `from` to `to`, both ends included, with "frames" and
    // "durations" running in parallel: 2 to 4 gives frames [2, 3, 4] and three durations. Both
    // indices must lie within `frames`.
    const auto posed = [&](std::size_t from, std::size_t to)
    {
        nlohmann::json pose = {{"frames", nlohmann::json::array()},
                               {"durations", nlohmann::json::array()},
                               {"loop", true}};
        for (std::size_t i = from; i <= to; ++i)
        {
            pose["frames"].push_back(i);
            pose["durations"].push_back(frames[i].duration);
        }
        return pose;
    };
    nlohmann::json poses = nlohmann::json::object();
    const Ordered* tags = nullptr;
    if (const auto meta = document.find("meta"); meta != document.end())
    {
        if (const auto found = meta->find("frameTags"); found != meta->end())
            tags = &*found;
    }
    if (!tags || (tags->is_array() && tags->empty()))
    {
        // The subtraction cannot wrap, since readFrames() refuses a document without frames.
        poses["all"] = posed(0, frames.size() - 1);
        return poses;
    }
    if (!tags->is_array())
        misfit("meta.frameTags", "must be an array, is " + jsonKind(*tags));
    // Capped before the cast so that the last index fits the int that intAt() returns; 8 frames
    // give 7.
    const int last = static_cast<int>(std::min<std::size_t>(frames.size(), INT_MAX) - 1);
    for (std::size_t i = 0; i < tags->size(); ++i)
    {
        const Ordered& tag = (*tags)[i];
        const std::string where = "meta.frameTags[" + std::to_string(i) + "]";
        if (!tag.is_object())
            misfit(where, "must be an object, is " + jsonKind(tag));
        const std::string name = stringAt(tag, where, "name");
        const int from = intAt(tag, where, "from", 0);
        // With `from` as the least value, a tag from 3 to 2 is refused here, so posed() gets an
        // ordered range.
        const int to = intAt(tag, where, "to", from);
        if (from > last)
            misfit(where + ".from", "is past the last frame (" + std::to_string(last) + ")");
        if (to > last)
            misfit(where + ".to", "is past the last frame (" + std::to_string(last) + ")");
        nlohmann::json pose = posed(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
        if (tag.contains("direction"))
        {
            const std::string direction = stringAt(tag, where, "direction");
            if (direction != "forward" && direction != "reverse" && direction != "pingpong" &&
                direction != "pingpong_reverse")
                misfit(where + ".direction", "is not a direction: \"" + direction + "\"");
            // The direction is only recorded. "frames" stays in ascending order for "reverse" and
            // "pingpong" too.
            pose["direction"] = direction;
        }
        if (tag.contains("repeat"))
        {
            const std::string text = stringAt(tag, where, "repeat");
            // At most nine digits pass, so the largest count, 999999999, fits an int and
            // std::stoi() below cannot overflow. A sign or a blank fails the digit test.
            const bool digits =
                !text.empty() && text.size() < 10 &&
                std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!digits)
                misfit(where + ".repeat", "must be a count, is \"" + text + "\"");
            // No count, or 0, plays on for ever.
            if (const int repeat = std::stoi(text); repeat > 0)
            {
                pose["loop"] = false;
                pose["repeat"] = repeat;
            }
        }
        // Tags may share a name; without freshName() the later one would overwrite the earlier
        // pose.
        poses[freshName(poses, name)] = std::move(pose);
    }
    return poses;
}

// "walk_01.png" -> "walk": without the extension, trailing digits and the
// separators before them.
std::pair<std::string, long long> stemOf(const std::string& name)
{
    // The second value returned is the trailing number, or -1 without one. "walk_01.png" loses
    // ".png", its digits "01" give 1, then the "_" is dropped, leaving {"walk", 1}. "007.png" is
    // all digits and gives {"007", 7}.
    std::string stem = name;
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0)
        stem.erase(dot);
    std::size_t end = stem.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(stem[end - 1])))
        --end;
    // Eighteen digits always fit a long long, so std::stoll() cannot overflow; of a longer run
    // only the first eighteen count.
    const std::string digits = stem.substr(end, 18);
    const long long number = digits.empty() ? -1 : std::stoll(digits);
    while (end > 0 && (stem[end - 1] == '_' || stem[end - 1] == '-' || stem[end - 1] == ' ' ||
                       stem[end - 1] == '.'))
        --end;
    // A name of digits alone keeps them: it has no other stem.
    return {end == 0 ? stem : stem.substr(0, end), number};
}

nlohmann::json texturePackerPoses(const Ordered& document, const std::vector<Frame>& frames)
{
    nlohmann::json poses = nlohmann::json::object();
    const auto animations = document.find("animations");
    if (animations != document.end())
    {
        if (!animations->is_object())
            misfit("animations", "must be an object, is " + jsonKind(*animations));
        std::map<std::string, std::size_t> index;
        // emplace() keeps the first entry, so when two frames share a name the animations show the
        // earlier one.
        for (std::size_t i = 0; i < frames.size(); ++i)
            index.emplace(frames[i].name, i);
        for (const auto& animation : animations->items())
        {
            const std::string where = "animations[\"" + animation.key() + "\"]";
            if (!animation.value().is_array())
                misfit(where, "must be an array, is " + jsonKind(animation.value()));
            nlohmann::json cells = nlohmann::json::array();
            for (std::size_t i = 0; i < animation.value().size(); ++i)
            {
                const Ordered& name = animation.value()[i];
                const std::string at = where + "[" + std::to_string(i) + "]";
                if (!name.is_string())
                    misfit(at, "must be a string, is " + jsonKind(name));
                const auto found = index.find(name.get<std::string>());
                if (found == index.end())
                    misfit(at, "names no frame: \"" + name.get<std::string>() + "\"");
                cells.push_back(found->second);
            }
            poses[animation.key()] = {{"frames", std::move(cells)}, {"loop", true}};
        }
        return poses;
    }
    // Grouped by stem, each group in the order of the numbers after it.
    std::map<std::string, std::vector<std::pair<long long, std::size_t>>> groups;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        const auto [stem, number] = stemOf(frames[i].name);
        groups[stem].emplace_back(number, i);
    }
    for (auto& [stem, members] : groups)
    {
        // Comparing numbers rather than text puts "walk_2" before "walk_10". Names without a
        // number carry -1 and come first, and the stable sort keeps file order among equal
        // numbers.
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        nlohmann::json cells = nlohmann::json::array();
        for (const auto& entry : members)
            cells.push_back(entry.second);
        poses[stem] = {{"frames", std::move(cells)}, {"loop", true}};
    }
    return poses;
}

// The deepest nesting of arrays and objects in `text`, strings skipped,
// counted no further than past `limit`: the parser recurses once a level.
int depthOf(const std::string& text, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    // The scan ends as soon as the limit is passed, so the result is at most `limit` + 1, which is
    // enough for the caller's comparison.
    for (std::size_t i = 0; i < text.size() && deepest <= limit; ++i)
    {
        const char c = text[i];
        if (inString)
        {
            // Skips the escaped character, so that \" does not end the string and brackets inside
            // names stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

bool isAseprite(const Ordered& document)
{
    const auto meta = document.find("meta");
    if (meta == document.end() || !meta->is_object())
        return false;
    const auto app = meta->find("app");
    if (app != meta->end() && app->is_string())
    {
        std::string text = app->get<std::string>();
        // Lower case makes the search below independent of how "app" is capitalised, and the
        // search accepts the name anywhere within a longer text.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (text.find("aseprite") != std::string::npos)
            return true;
    }
    return meta->contains("frameTags");
}

} // namespace

std::string descriptionNameOf(const std::string& sheetName)
{
    // Only the last extension is replaced: "hero.idle.png" gives "hero.idle.json". A dot in front
    // does not start an extension, so ".png" gives an empty name.
    const std::size_t dot = sheetName.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return "";
    return sheetName.substr(0, dot) + ".json";
}

nlohmann::json gridStyleOf(const nlohmann::json& style, const sf::Vector2u& sheetSize)
{
    if (!hasFrameRects(style) || !frameRectsProblem("", style).empty() || style.at("rects").empty())
        return nullptr;
    const nlohmann::json& rects = style.at("rects");
    // Frame 0 sets the cell size that the other frames are compared with.
    const FrameRect first = frameOf(style, sheetSize, 0);
    const sf::Vector2i cell(first.source.width, first.source.height);
    // The test for sizes below 1 must stay in front, as the remainders after it would otherwise
    // divide by zero.
    if (cell.x < 1 || cell.y < 1 || sheetSize.x % static_cast<unsigned int>(cell.x) != 0 ||
        sheetSize.y % static_cast<unsigned int>(cell.y) != 0)
        return nullptr;
    const int cols = static_cast<int>(sheetSize.x) / cell.x;
    const int rows = static_cast<int>(sheetSize.y) / cell.y;
    std::vector<int> cells;
    for (std::size_t i = 0; i < rects.size(); ++i)
    {
        const FrameRect frame = frameOf(style, sheetSize, static_cast<int>(i));
        const sf::IntRect& r = frame.source;
        if (frame.rotated || frame.offset != sf::Vector2i() || frame.size != cell ||
            r.width != cell.x || r.height != cell.y || r.left % cell.x != 0 ||
            r.top % cell.y != 0 || r.left / cell.x >= cols || r.top / cell.y >= rows)
            return nullptr;
        // Cells are numbered row by row from the top left. On a 128 x 64 sheet with 32 x 32 cells
        // there are 4 columns, so a frame at (64, 32) is cell 1 * 4 + 2 = 6.
        cells.push_back(r.top / cell.y * cols + r.left / cell.x);
    }
    nlohmann::json grid = {{"cols", cols}, {"rows", rows}, {"poses", nlohmann::json::object()}};
    for (const auto& pose : style.at("poses").items())
    {
        // The whole pose is copied and only its "frames" are rewritten, which carries its other
        // members over unchanged.
        nlohmann::json copied = pose.value();
        if (!copied.is_object() || !copied.contains("frames") || !copied["frames"].is_array())
            return nullptr;
        for (nlohmann::json& frame : copied["frames"])
        {
            // A frame that is not a number becomes -1, so the range test below refuses it together
            // with negative indices.
            const int index = frame.is_number() ? fromJson<int>(frame) : -1;
            if (index < 0 || static_cast<std::size_t>(index) >= cells.size())
                return nullptr;
            frame = cells[static_cast<std::size_t>(index)];
        }
        grid["poses"][pose.key()] = std::move(copied);
    }
    return grid;
}

nlohmann::json describedStyle(const std::string& fileName, const std::string& sheetName,
                              const std::optional<std::string>& text)
{
    if (!text)
        return {{"importProblem", fileName + ": cannot be read"},
                {"image", sheetName},
                {"source", fileName}};
    return importDescription(fileName, sheetName, *text);
}

nlohmann::json importDescription(const std::string& fileName, const std::string& sheetName,
                                 const std::string& text)
{
    nlohmann::json style;
    try
    {
        // Far deeper than either format goes; deep enough to exhaust the stack.
        constexpr int scMaxDepth = 64;
        if (depthOf(text, scMaxDepth) > scMaxDepth)
            throw Misfit("nests deeper than " + std::to_string(scMaxDepth) + " levels");
        const Ordered document = Ordered::parse(text);
        if (!document.is_object())
            throw Misfit("must be an object, is " + jsonKind(document));
        const sf::Vector2i size = readMeta(document);
        // The same answer must choose both the pose reader and the marks reader below.
        const bool aseprite = isAseprite(document);
        const std::vector<Frame> frames = readFrames(document);
        checkInside(frames, size);
        style = styleOf(frames);
        style["poses"] =
            aseprite ? asepritePoses(document, frames) : texturePackerPoses(document, frames);
        // These marks cover every frame of the sheet. The loop below picks those that each pose's
        // "frames" name, so the poses have to be in place first.
        const PoseMarks marks =
            aseprite ? asepriteSlices(document, frames.size()) : texturePackerPivots(frames);
        for (auto& pose : style["poses"].items())
        {
            if (!marks.empty())
                pose.value().update(poseMarksOf(marks, pose.value().at("frames")));
        }
    }
    catch (const std::exception& error)
    {
        // Parse errors come with the library's code in front: "[json.exception.parse_error.101]".
        std::string message = error.what();
        const std::size_t code = message.find("] ");
        if (message.rfind("[json.exception.", 0) == 0 && code != std::string::npos)
            message = message.substr(code + 2);
        // Replaces the whole style, so rectangles or poses built before the failure do not remain
        // beside the importProblem.
        style = {{"importProblem", fileName + ": " + message}};
    }
    // Set after the catch, so that a failed import also names its sheet and its file.
    style["image"] = sheetName;
    style["source"] = fileName;
    return style;
}

} // namespace quelvo::sheetImport
