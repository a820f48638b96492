#pragma once

#include "animator/files/PortalChooser.hpp"
#include "animator/files/RecentFolders.hpp"
#include "framework/ChildOutput.hpp"

#include <SFML/System/NonCopyable.hpp>

#include <memory>
#include <string>
#include <vector>

namespace quelvo
{

class SheetBrowser;
class SheetSession;

/// The ways to open a sheet, folder or archive besides typing its folder:
/// the desktop's file chooser, the recent folders, a path from elsewhere (a
/// drop). Each opens what it is given as the command line opens its PATH.
/// Keeps the recent list current whatever mounts a folder.
class OpenRoutes : private sf::NonCopyable
{
public:
    /// Routes into `browser` and `session` (which must outlive them), with
    /// the recent list as stored; the chooser belongs to the X window
    /// `window` (0 for none).
    OpenRoutes(SheetBrowser& browser, SheetSession& session, const std::vector<std::string>& recent,
               unsigned long window);

    /// Opens `path`: an image in its folder and selected, a folder or
    /// archive mounted and searched, its first sheet opened. Anything else
    /// leaves what is open and sets note() to why. Returns whether it opened.
    bool openPath(const std::string& path);

    /// Opens what was dropped on the window, `paths` in the order dragged:
    /// the first sheet image among them, else the first path (a folder or an
    /// archive). Nothing to open, or a path that cannot be opened, sets
    /// note() to why. Returns whether it opened.
    bool openDropped(const std::vector<std::string>& paths);

    /// Shows the file chooser unless one is up: the desktop portal's when
    /// the session bus has one, else a chooser program; with no chooser on
    /// this desktop, asks for the folder field's focus instead
    /// (takeFocusRequest) and says so in note().
    void requestChooser();

    /// Takes what is mounted now as seen: the start's folder, recorded as
    /// recent when `record` (a folder the command line asked for) and not
    /// when it is the stored one, which was recorded when it was opened.
    void startedOn(bool record);

    /// Once a step: takes the chooser's answer when it has one, and notes a
    /// newly mounted folder or archive as the most recent.
    void update();

    /// Opens recent entry `index`; one that no longer exists is removed and
    /// note() says so. An index out of range does nothing.
    void openRecent(std::size_t index);

    const RecentFolders& recent() const { return mRecent; }

    /// A line on the last open, or empty.
    const std::string& note() const { return mNote; }

    /// Whether the chooser is up.
    bool chooserShown() const { return mChooser != nullptr || mPortal != nullptr; }

    /// True once after a request that the folder field take the keyboard.
    bool takeFocusRequest();

private:
    /// Starts the first chooser program found, else asks for the field.
    void startProgramChooser();
    /// Takes the portal's answer, or turns to a program when it has none.
    void updatePortal();

    SheetBrowser& mBrowser;
    SheetSession& mSession;
    RecentFolders mRecent;
    unsigned long mWindow;
    std::string mSeenMount;
    std::unique_ptr<PortalChooser> mPortal;
    std::unique_ptr<ChildOutput> mChooser;
    int mChooserKind = 0;
    std::string mNote;
    bool mFocusWanted = false;
};

} // namespace quelvo
