#include "states/MenuState.hpp"

#include "framework/Context.hpp"
#include "framework/ImGuiSfml.hpp"
#include "framework/StateStack.hpp"
#include "framework/Utility.hpp"
#include "states/SheetLayout.hpp"
#include "states/TextFilter.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Window/Event.hpp>
#include <imgui.h>
#include <physfs.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace quelvo
{

namespace
{

const bool scRegistered = []
{
    StateStack::registerState<MenuState>("MenuState");
    return true;
}();

const sf::Color scWindowColor(50, 40, 80, 255);
const char* const scSheetExtensions = ".png,.jpg,.bmp";

sf::Vector2f viewSizeFor(int zoomLevel)
{
    // Integer division, as the wheel and the slider have always sized it.
    return {static_cast<float>(static_cast<int>(MenuState::scCanvasWidth) / zoomLevel),
            static_cast<float>(static_cast<int>(MenuState::scCanvasHeight) / zoomLevel)};
}

sf::Uint8 toByte(float component)
{
    return static_cast<sf::Uint8>(std::clamp(component, 0.f, 1.f) * 255.f);
}

// Puts a target's view back when the drawing in between is done.
class ViewGuard
{
public:
    explicit ViewGuard(sf::RenderTarget& target) : mTarget(target), mView(target.getView()) {}
    ~ViewGuard() { mTarget.setView(mView); }
    ViewGuard(const ViewGuard&) = delete;
    ViewGuard& operator=(const ViewGuard&) = delete;

private:
    sf::RenderTarget& mTarget;
    sf::View mView;
};

// The whole texture at its pixel size as an image button, with the style's
// frame padding; the ID comes from the texture object, so two textures always
// give two buttons.
bool imageButton(const sf::Texture& texture)
{
    const sf::Vector2u size = texture.getSize();
    const auto textureId =
        reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture.getNativeHandle()));
    ImGui::PushID(&texture);
    const bool pressed = ImGui::ImageButton(
        textureId, ImVec2(static_cast<float>(size.x), static_cast<float>(size.y)), ImVec2(0.f, 0.f),
        ImVec2(1.f, 1.f), -1, ImVec4(0.f, 0.f, 0.f, 0.f), ImVec4(1.f, 1.f, 1.f, 1.f));
    ImGui::PopID();
    return pressed;
}

bool nameAt(void* data, int index, const char** text)
{
    const auto& names = *static_cast<const std::vector<std::string>*>(data);
    if (index < 0 || static_cast<std::size_t>(index) >= names.size())
        return false;
    *text = names[static_cast<std::size_t>(index)].c_str();
    return true;
}

// A modal popup sized to its message and centred in the window, up until
// its "Ok" is pressed.
void drawErrorPopup(const char* id, const char* message)
{
    if (ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
    {
        ImGui::Text("%s", message);
        if (ImGui::Button("Ok"))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

template <typename T> bool isIndexOf(int index, const std::vector<T>& list)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

struct Enumeration
{
    std::vector<std::string> names;
};

PHYSFS_EnumerateCallbackResult collectName(void* data, const char*, const char* name)
{
    static_cast<Enumeration*>(data)->names.emplace_back(name);
    return PHYSFS_ENUM_OK;
}

// The largest sheet file worth reading: the biggest image a texture can
// hold, uncompressed, with room for headers. A larger one, such as an
// archive entry claiming gigabytes, cannot become a sheet.
PHYSFS_uint64 maxSheetBytes()
{
    const PHYSFS_uint64 side = sf::Texture::getMaximumSize();
    return side * side * 4 + (1 << 20);
}

// What an image file may hold beyond 8 bytes a pixel: metadata, thumbnails.
constexpr PHYSFS_uint64 scMaxMetadataBytes = 32 << 20;

// Deflate packs at most 1032 bytes into one; 1-bit pixels decoded to 4 bytes
// make that about 33,000 decoded bytes per file byte, more than any of the
// graphics library's decoders reaches. A file claiming still more pixels is
// lying, and the decoders would allocate and fill every one of them.
constexpr PHYSFS_uint64 scMaxExpansion = 1 << 16;

// The image header is read through these straight from the virtual file
// system, so that nothing is read whole before the header has been checked.
// A header is not searched for beyond the room metadata may take.
struct HeaderReader
{
    PHYSFS_File* file;
    bool ended;
};

int readHeader(void* user, char* data, int size)
{
    auto& reader = *static_cast<HeaderReader*>(user);
    const PHYSFS_sint64 at = PHYSFS_tell(reader.file);
    const PHYSFS_sint64 read =
        reader.ended || at < 0 || static_cast<PHYSFS_uint64>(at) > scMaxMetadataBytes
            ? 0
            : PHYSFS_readBytes(reader.file, data, static_cast<PHYSFS_uint64>(size));
    if (read <= 0)
    {
        reader.ended = true;
        return 0;
    }
    return static_cast<int>(read);
}

void skipHeader(void* user, int count)
{
    auto& reader = *static_cast<HeaderReader*>(user);
    const PHYSFS_sint64 at = PHYSFS_tell(reader.file);
    if (reader.ended || at < 0 || count < 0 ||
        !PHYSFS_seek(reader.file,
                     static_cast<PHYSFS_uint64>(at) + static_cast<PHYSFS_uint64>(count)))
        reader.ended = true;
}

int headerEnded(void* user)
{
    const auto& reader = *static_cast<HeaderReader*>(user);
    return reader.ended || PHYSFS_eof(reader.file);
}

// Reads `file` whole into `data` when its image header describes an image a
// texture can hold and the file's size fits that image; returns why not, or
// an empty text. Checked first because a few bytes may claim an image that
// the decoders would allocate and fill whole, and an archive entry may claim,
// or inflate to, any size: only bytes actually read count.
std::string readSheet(PHYSFS_File* file, std::vector<char>& data)
{
    HeaderReader reader{file, false};
    const stbi_io_callbacks callbacks{readHeader, skipHeader, headerEnded};
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_callbacks(&callbacks, &reader, &width, &height, &channels))
        return "is not an image the graphics library reads";

    // The header of a BMP stored top-down gives its height negative; the
    // decoder takes the magnitude.
    const PHYSFS_uint64 columns =
        static_cast<PHYSFS_uint64>(std::abs(static_cast<PHYSFS_sint64>(width)));
    const PHYSFS_uint64 rows =
        static_cast<PHYSFS_uint64>(std::abs(static_cast<PHYSFS_sint64>(height)));
    const std::string size = std::to_string(columns) + " x " + std::to_string(rows) + " pixels";
    const PHYSFS_uint64 maximum = sf::Texture::getMaximumSize();
    if (columns > maximum || rows > maximum)
    {
        return "is " + size + ", larger than the graphics card's " + std::to_string(maximum) +
               " x " + std::to_string(maximum);
    }

    const PHYSFS_uint64 pixels = columns * rows;
    const PHYSFS_uint64 limit = std::min(maxSheetBytes(), pixels * 8 + scMaxMetadataBytes);
    if (!PHYSFS_seek(file, 0))
        return "cannot be read";
    // Reserved room costs nothing until it is filled, and growing into it
    // copies nothing.
    std::vector<char> chunk(1 << 16);
    const PHYSFS_sint64 claimed = PHYSFS_fileLength(file);
    if (claimed > 0)
        data.reserve(std::min(static_cast<PHYSFS_uint64>(claimed), limit + chunk.size()));

    while (true)
    {
        const PHYSFS_sint64 read = PHYSFS_readBytes(file, chunk.data(), chunk.size());
        if (read <= 0)
            break;
        data.insert(data.end(), chunk.begin(), chunk.begin() + read);
        if (data.size() > limit)
            return "is too large for " + size;
    }
    if (pixels * 4 > static_cast<PHYSFS_uint64>(data.size()) * scMaxExpansion)
        return "is too small for " + size;
    return {};
}

} // namespace

MenuState::MenuState(StateStack& stack, Context& context)
    : State(stack, context), mView(), mBackgroundColor(), mBackgroundEdit(), mSheetTexture(),
      mSheetSprite(), mFileName(), mZoomLevel(0), mPaused(false), mCurrentFrame(0), mFilesPath(),
      mFiles(), mSelectedFile(0), mLayouts(), mStyles(), mSelectedStyle(0), mStyleName(), mPoses(),
      mSelectedPose(0), mPoseName(), mPlayTexture(), mPauseTexture(), mFrameSpeed(0),
      mTextureRect(), mFrameTime(0.f), mFilteredFiles(), mFilteredBy(), mFilteredValid(false),
      mTitle()
{
    JsonFileWrapper& config = getContext().config;

    // A stored zoom outside the slider's range must not reach the view.
    mZoomLevel = std::clamp(config.get<int>("/zoomLevel"), scMinZoomLevel, scMaxZoomLevel);
    mView.setCenter(0.f, 0.f);
    mView.setSize(static_cast<float>(scCanvasWidth) / static_cast<float>(mZoomLevel),
                  static_cast<float>(scCanvasHeight) / static_cast<float>(mZoomLevel));

    const auto r = static_cast<sf::Uint8>(config.get<int>("/background/r") & 0xFF);
    const auto g = static_cast<sf::Uint8>(config.get<int>("/background/g") & 0xFF);
    const auto b = static_cast<sf::Uint8>(config.get<int>("/background/b") & 0xFF);
    mBackgroundColor = sf::Color(r, g, b, 255);
    mBackgroundEdit[0] = static_cast<float>(r) / 255.f;
    mBackgroundEdit[1] = static_cast<float>(g) / 255.f;
    mBackgroundEdit[2] = static_cast<float>(b) / 255.f;

    mSelectedFile = config.get<int>("/selectedFile");
    mSelectedStyle = config.get<int>("/selectedStyle");
    mSelectedPose = config.get<int>("/selectedPose");
    mFrameSpeed = config.get<int>("/frameSpeed");

    copyTruncated(config.get<std::string>("/filePath"), mFilesPath, scFilesPathSize);

    mLayouts = readJson("data/layouts.json");
    mStyles = keysOf(mLayouts);

    // A stored index outside its list selects nothing, as a negative one does.
    if (mSelectedStyle >= 0)
    {
        if (isIndexOf(mSelectedStyle, mStyles))
            mStyleName = mStyles[static_cast<std::size_t>(mSelectedStyle)];
        if (!mStyleName.empty() && mSelectedPose >= 0)
        {
            mPoses = keysOf(styleOf(mLayouts, mStyleName).at("poses"));
            if (isIndexOf(mSelectedPose, mPoses))
                mPoseName = mPoses[static_cast<std::size_t>(mSelectedPose)];
        }
    }

    if (buildFileList() && mSelectedFile >= 0)
    {
        const TextFilter filter(config.get<std::string>("/filterText"));
        const std::vector<std::string>& files = filteredFiles(filter);
        if (isIndexOf(mSelectedFile, files))
        {
            mFileName = files[static_cast<std::size_t>(mSelectedFile)];
            openFile();
        }
    }

    mPlayTexture.loadFromFile("textures/play.png");
    mPauseTexture.loadFromFile("textures/pause.png");
}

MenuState::~MenuState()
{
    JsonFileWrapper& config = getContext().config;
    config.set<std::string>("/filePath",
                            std::string(mFilesPath, strnlen(mFilesPath, scFilesPathSize)));
    config.set<int>("/background/r", mBackgroundColor.r);
    config.set<int>("/background/g", mBackgroundColor.g);
    config.set<int>("/background/b", mBackgroundColor.b);
    config.set<int>("/selectedStyle", mSelectedStyle);
    config.set<int>("/selectedPose", mSelectedPose);
    config.set<int>("/selectedFile", mSelectedFile);
    config.set<int>("/frameSpeed", mFrameSpeed);
    config.set<int>("/zoomLevel", mZoomLevel);
}

bool MenuState::handleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
    {
        requestStackClear();
    }
    else if (event.type == sf::Event::MouseWheelScrolled)
    {
        const int x = event.mouseWheelScroll.x;
        const int y = event.mouseWheelScroll.y;
        const bool overCanvas = x >= 0 && x < static_cast<int>(scCanvasWidth) && y >= 0 &&
                                y < static_cast<int>(scCanvasHeight);
        if (overCanvas)
        {
            const float delta = event.mouseWheelScroll.delta;
            if (delta > 0.f)
                mZoomLevel = std::min(mZoomLevel, scMaxZoomLevel - 1) + 1;
            else if (delta < 0.f && mZoomLevel > scMinZoomLevel)
                mZoomLevel -= 1;
            mView.setSize(viewSizeFor(mZoomLevel));
        }
    }
    return false;
}

bool MenuState::update(const sf::Time& dt)
{
    updateImGui(dt);
    updateAnim(dt);
    updateAnimFrame(false);

    // Setting the title costs a round of window-system calls; only a change
    // is worth one.
    const std::string title = mFileName.empty() ? "Murvane" : "Murvane - " + mFileName;
    if (title != mTitle)
    {
        getContext().window.setTitle(sf::String(title));
        mTitle = title;
    }
    return false;
}

void MenuState::draw()
{
    // The canvas is drawn straight into its corner of the window: going
    // through a texture of its own added a full-canvas copy to every frame,
    // most of a frame's cost under a software renderer.
    sf::RenderWindow& window = getContext().window;
    window.clear(mBackgroundColor);
    {
        const ViewGuard guard(window);
        const sf::Vector2f area = window.getView().getSize();
        const auto left = static_cast<float>(scCanvasWidth);
        const sf::Vertex rest[] = {{{left, 0.f}, scWindowColor},
                                   {{area.x, 0.f}, scWindowColor},
                                   {{left, area.y}, scWindowColor},
                                   {{area.x, area.y}, scWindowColor}};
        window.draw(rest, 4, sf::TriangleStrip, sf::BlendNone);

        sf::View canvas = mView;
        canvas.setViewport(sf::FloatRect(0.f, 0.f, static_cast<float>(scCanvasWidth) / area.x,
                                         static_cast<float>(scCanvasHeight) / area.y));
        window.setView(canvas);
        window.draw(mSheetSprite);
    }
    imguiSfml::render();
}

bool MenuState::isAnimating() const
{
    return !mStyleName.empty() && !mPoseName.empty() && !mFileName.empty();
}

void MenuState::updateAnim(const sf::Time& dt)
{
    if (mPaused || !isAnimating())
        return;

    const nlohmann::json& pose = poseOf(mLayouts, mStyleName, mPoseName);
    // A grid without cells or a pose without frames has nothing to step
    // through: the clock stands still rather than divide by zero.
    if (!unplayableReason(styleOf(mLayouts, mStyleName), pose).empty())
        return;

    stepFrameClock(pose, dt.asSeconds(), mFrameSpeed, mCurrentFrame, mFrameTime, mPaused);
}

void MenuState::updateAnimFrame(bool reset)
{
    if (reset)
    {
        mPaused = false;
        mCurrentFrame = 0;
    }

    mTextureRect = sf::IntRect(0, 0, 0, 0);
    if (isAnimating())
    {
        const nlohmann::json& style = styleOf(mLayouts, mStyleName);
        const nlohmann::json& pose = poseOf(mLayouts, mStyleName, mPoseName);
        const sf::Vector2i grid = gridOf(style);
        const std::size_t count = frameCountOf(pose);
        if (grid.x >= 1 && grid.y >= 1 && count > 0)
        {
            const int last = static_cast<int>(std::min<std::size_t>(count, INT32_MAX) - 1);
            const int frame = std::clamp(mCurrentFrame, 0, last);
            mTextureRect = cellRect(mSheetTexture.getSize(), grid,
                                    cellOf(pose, static_cast<std::size_t>(frame)));
        }
    }

    mSheetSprite.setTextureRect(mTextureRect);
    const sf::FloatRect bounds = mSheetSprite.getLocalBounds();
    mSheetSprite.setOrigin(std::floor(bounds.left + bounds.width * 0.5f),
                           std::floor(bounds.top + bounds.height * 0.5f));
}

bool MenuState::buildFileList()
{
    if (char** searchPath = PHYSFS_getSearchPath())
    {
        for (char** entry = searchPath; *entry; ++entry)
            PHYSFS_unmount(*entry);
        PHYSFS_freeList(searchPath);
    }
    mFiles.clear();
    mFilteredValid = false;

    if (!PHYSFS_mount(mFilesPath, nullptr, 1))
        return false;

    // Collected and sorted here: the library's own sorted listing inserts
    // name by name and slows to a crawl on folders of many thousands.
    Enumeration found;
    PHYSFS_enumerate("/", collectName, &found);
    std::sort(found.names.begin(), found.names.end());
    found.names.erase(std::unique(found.names.begin(), found.names.end()), found.names.end());

    const TextFilter extensions(scSheetExtensions);
    for (std::string& name : found.names)
    {
        if (extensions.passes(name))
            mFiles.push_back(std::move(name));
    }
    return true;
}

bool MenuState::openFile()
{
    // Opening a pipe or a device in the sheet folder would block or never end.
    PHYSFS_Stat info;
    if (PHYSFS_stat(mFileName.c_str(), &info) && info.filetype == PHYSFS_FILETYPE_OTHER)
        return false;

    PHYSFS_File* file = PHYSFS_openRead(mFileName.c_str());
    if (!file)
        return false;

    std::vector<char> buffer;
    const std::string refusal = readSheet(file, buffer);
    PHYSFS_close(file);

    // A file that does not decode leaves the texture as it was.
    if (refusal.empty())
        mSheetTexture.loadFromMemory(buffer.data(), buffer.size());
    else
        std::cerr << "MenuState - " << mFileName << " " << refusal << std::endl;
    mSheetSprite.setTexture(mSheetTexture, false);
    updateAnimFrame(true);
    return true;
}

const std::vector<std::string>& MenuState::filteredFiles(const TextFilter& filter)
{
    const std::string text = filter.getText();
    if (!mFilteredValid || text != mFilteredBy)
    {
        mFilteredFiles.clear();
        for (const std::string& name : mFiles)
        {
            if (filter.passes(name))
                mFilteredFiles.push_back(name);
        }
        mFilteredBy = text;
        mFilteredValid = true;
    }
    return mFilteredFiles;
}

void MenuState::setZoomLevel(int zoomLevel)
{
    mZoomLevel = std::clamp(zoomLevel, scMinZoomLevel, scMaxZoomLevel);
    mView.setSize(viewSizeFor(mZoomLevel));
}

void MenuState::pickStyle(int index)
{
    mStyleName = mStyles[static_cast<std::size_t>(index)];
    mPoses.clear();
    mSelectedPose = 0;
    mPoses = keysOf(styleOf(mLayouts, mStyleName).at("poses"));
    mPoseName = mPoses.empty() ? std::string() : mPoses.front();
    updateAnimFrame(true);
}

void MenuState::updateImGui(const sf::Time&)
{
    ImGui::SetNextWindowPos(ImVec2(970.f, 10.f), ImGuiCond_Appearing, ImVec2(0.f, 0.f));
    ImGui::SetNextWindowSize(ImVec2(300.f, 700.f), ImGuiCond_Appearing);
    // The UI library restores a collapsed state from its layout file even for
    // a window that cannot be collapsed; such a panel could never be opened.
    ImGui::SetNextWindowCollapsed(false, ImGuiCond_Appearing);
    ImGui::Begin("Murvane", nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);

    if (ImGui::CollapsingHeader("View", ImGuiTreeNodeFlags_DefaultOpen))
        drawViewSection();
    if (ImGui::CollapsingHeader("Animation", ImGuiTreeNodeFlags_DefaultOpen))
        drawAnimationSection();
    if (ImGui::CollapsingHeader("Files", ImGuiTreeNodeFlags_DefaultOpen))
    {
        ImGui::Spacing();
        ImGui::Spacing();
        drawFilesSection();
    }

    ImGui::End();
}

void MenuState::drawViewSection()
{
    ImGui::Spacing();
    ImGui::Spacing();

    int zoomLevel = mZoomLevel;
    if (ImGui::SliderInt("Zoom Level", &zoomLevel, scMinZoomLevel, scMaxZoomLevel, "%d"))
        setZoomLevel(zoomLevel);

    if (ImGui::ColorEdit3("Background", mBackgroundEdit))
    {
        mBackgroundColor.r = toByte(mBackgroundEdit[0]);
        mBackgroundColor.g = toByte(mBackgroundEdit[1]);
        mBackgroundColor.b = toByte(mBackgroundEdit[2]);
        mBackgroundColor.a = 255;
    }

    ImGui::Spacing();
    ImGui::Spacing();
}

void MenuState::drawAnimationSection()
{
    ImGui::Spacing();
    ImGui::Spacing();

    if (ImGui::Combo("Sheet Style", &mSelectedStyle, nameAt, &mStyles,
                     static_cast<int>(mStyles.size())) &&
        isIndexOf(mSelectedStyle, mStyles))
    {
        pickStyle(mSelectedStyle);
    }

    if (ImGui::Combo("Pose", &mSelectedPose, nameAt, &mPoses, static_cast<int>(mPoses.size())) &&
        isIndexOf(mSelectedPose, mPoses))
    {
        mPoseName = mPoses[static_cast<std::size_t>(mSelectedPose)];
        updateAnimFrame(true);
    }

    const bool poseChosen = !mStyleName.empty() && !mPoseName.empty();
    if (!mStyleName.empty() && mPoses.empty() && mPoseName.empty())
    {
        ImGui::TextDisabled("This style has no poses.");
    }
    else if (poseChosen)
    {
        const std::string reason = unplayableReason(styleOf(mLayouts, mStyleName),
                                                    poseOf(mLayouts, mStyleName, mPoseName));
        if (!reason.empty())
            ImGui::TextDisabled("%s", reason.c_str());
    }

    if (imageButton(mPlayTexture))
    {
        // Without a pose there is no last frame to restart from.
        const nlohmann::json* pose =
            poseChosen ? &poseOf(mLayouts, mStyleName, mPoseName) : nullptr;
        const std::size_t count = pose ? frameCountOf(*pose) : 0;
        if (count > 0 && static_cast<std::size_t>(mCurrentFrame) == count - 1)
        {
            if (loopsOf(*pose))
                mPaused = false;
            else
                updateAnimFrame(true);
        }
        else
        {
            mPaused = false;
        }
    }
    ImGui::SameLine();
    if (imageButton(mPauseTexture))
        mPaused = true;

    if (poseChosen)
    {
        const std::size_t count = frameCountOf(poseOf(mLayouts, mStyleName, mPoseName));
        if (count > 0)
        {
            ImGui::SameLine();
            const int last = static_cast<int>(std::min<std::size_t>(count, INT32_MAX) - 1);
            if (ImGui::SliderInt("##Display Frame", &mCurrentFrame, 0, last, "%d"))
                mCurrentFrame = std::clamp(mCurrentFrame, 0, last);
        }
    }

    ImGui::InputInt("Frame Speed", &mFrameSpeed, 1, 100);

    ImGui::Spacing();
    ImGui::Spacing();
}

void MenuState::drawFilesSection()
{
    ImGui::InputText("Files Path", mFilesPath, scFilesPathSize);

    if (ImGui::Button("Search Files") && !buildFileList())
        ImGui::OpenPopup("Error##InvalidPath");

    drawErrorPopup("Error##InvalidPath", "Invalid Path!");

    ImGui::Spacing();
    ImGui::Spacing();

    // Lives for the whole run, built the first time this section shows.
    static std::optional<TextFilter> filter;
    JsonFileWrapper& config = getContext().config;
    if (!filter)
        filter.emplace(config.get<std::string>("/filterText"));

    if (ImGui::InputText("Filter##Files Filter", filter->getBuffer(), TextFilter::scBufferSize))
        filter->rebuild();
    config.set<std::string>("/filterText", filter->getText());

    const std::vector<std::string>& files = filteredFiles(*filter);
    if (ImGui::ListBox("##Files List", &mSelectedFile, nameAt,
                       const_cast<std::vector<std::string>*>(&files),
                       static_cast<int>(files.size())) &&
        isIndexOf(mSelectedFile, files))
    {
        mFileName = files[static_cast<std::size_t>(mSelectedFile)];
        if (!openFile())
            ImGui::OpenPopup("Error##FileOpen");
    }

    drawErrorPopup("Error##FileOpen", "Could not open file!");
}

} // namespace quelvo
