#pragma once

#include <SFML/System/NonCopyable.hpp>

#include <memory>
#include <string>

namespace quelvo
{

/// The desktop portal's file chooser, asked on the session bus without ever
/// waiting for it: the connection, the question whether the portal is there,
/// the dialog and its answer all arrive while the loop runs, one update() a
/// step.
class PortalChooser : private sf::NonCopyable
{
public:
    enum class Status
    {
        Asking,      ///< connecting, or asking whether the portal is there
        Shown,       ///< the portal took the request; the dialog is up
        Chosen,      ///< chosen() is the path the user chose
        Cancelled,   ///< the user closed the dialog
        Unavailable, ///< no bus, no portal, or no file chooser in it: ask another
        Failed       ///< the dialog ended without an answer; problem() says why
    };

    /// Starts asking the bus at `busAddress` for a dialog for a sheet or an
    /// archive, starting in `startFolder` (absolute, or empty) and belonging
    /// to the X window `window` (0 for none).
    PortalChooser(const std::string& busAddress, const std::string& startFolder,
                  unsigned long window);

    /// Closes a dialog still up and the connection.
    ~PortalChooser();

    /// Handles what the bus delivered since the last call, without waiting.
    void update();

    Status status() const;

    /// The path chosen once status() is Chosen, else empty.
    const std::string& chosen() const;

    /// Why the portal could not be asked or did not answer, or empty.
    const std::string& problem() const;

private:
    struct Bus;
    std::unique_ptr<Bus> mBus;
};

} // namespace quelvo
