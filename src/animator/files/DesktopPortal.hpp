#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelvo::desktopPortal
{

// What the desktop portal's file chooser needs and answers, apart from the
// message bus itself. Pure: the environment and the file system come in as
// functions.

/// The portal's well-known name on the session bus.
inline constexpr const char* scName = "org.freedesktop.portal.Desktop";

/// Where the session's message bus listens: DBUS_SESSION_BUS_ADDRESS, else
/// the user's bus socket ($XDG_RUNTIME_DIR/bus) when `isSocket` finds it
/// there. Nothing without a display (DISPLAY or WAYLAND_DISPLAY), where no
/// dialog could show, or without a bus. `environment` answers nothing for an
/// unset variable.
std::optional<std::string>
sessionBusAddress(const std::function<std::optional<std::string>(const std::string&)>& environment,
                  const std::function<bool(const std::string&)>& isSocket);

/// How the portal names the X window `window` as a dialog's parent
/// ("x11:" and the id in hexadecimal); empty for 0, which names none.
std::string parentWindow(unsigned long window);

/// The object path of the request the portal makes for a call with
/// `token` from the connection named `uniqueName` (":1.42"): its Response
/// signal comes from there. Empty when the name is not a unique name.
std::string requestPath(const std::string& uniqueName, const std::string& token);

/// Whether asking the portal can be answered: its name has an owner, or the
/// bus starts it on demand (it is among the `activatable` names).
bool isReachable(bool hasOwner, const std::vector<std::string>& activatable);

/// What a Response signal said.
struct Answer
{
    enum class Outcome
    {
        Chosen,    ///< `path` is the file the user chose
        Cancelled, ///< the user closed the dialog
        Failed     ///< the chooser ended otherwise, or chose nothing usable
    };
    Outcome outcome = Outcome::Failed;
    std::string path;
};

/// The answer in a Response with `response` (0 chosen, 1 cancelled, else
/// ended otherwise) and the results' `uris`: the first of them that is a
/// file of this machine, decoded to its path. A success naming no such file
/// failed.
Answer answerOf(unsigned response, const std::vector<std::string>& uris);

} // namespace quelvo::desktopPortal
