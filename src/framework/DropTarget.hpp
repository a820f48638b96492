#pragma once

#include <SFML/System/NonCopyable.hpp>

#include <optional>
#include <string>

namespace quelvo
{

/// Makes a window a target of the X drag-and-drop protocol (XDND), which
/// the windowing library ignores: file managers can then drop files on it.
/// A small unmapped window on a display connection of its own takes the
/// protocol's messages (the real window names it as its proxy), accepts
/// drags that offer `text/uri-list`, reads the list on a drop and tells the
/// source it was taken. Never blocks: poll() handles what has arrived.
class DropTarget : private sf::NonCopyable
{
public:
    /// Drops onto the X window `window`, which must outlive the target.
    /// Without a display connection the target stays inert.
    explicit DropTarget(unsigned long window);
    ~DropTarget();

    /// Handles every protocol message waiting; returns the `text/uri-list`
    /// of a drop completed since the last call, once.
    std::optional<std::string> poll();

    bool isListening() const { return mDisplay != nullptr; }

private:
    void handle(void* event);
    void finish(bool accepted);

    void* mDisplay = nullptr;
    unsigned long mWindow = 0;
    unsigned long mProxy = 0;
    /// The drag's source window (0 when no drag is over the window), and
    /// whether it offers a list of URIs.
    unsigned long mSource = 0;
    bool mOffersUris = false;
    bool mAwaitingData = false;
    std::optional<std::string> mDropped;
};

} // namespace quelvo
