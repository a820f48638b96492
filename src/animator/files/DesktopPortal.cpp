/*
 * Prepares what a file request to the desktop portal needs and turns the reply into an outcome.
 * The functions share no state: some give the bus address, parent window and reply path for the
 * request, and answerOf reads the response once it has come.
 */
#include "animator/files/DesktopPortal.hpp"

#include "framework/UriList.hpp"

#include <algorithm>
#include <cstdio>

namespace quelvo::desktopPortal
{

namespace
{

bool isSet(const std::optional<std::string>& value)
{
    return value && !value->empty();
}

} // namespace

std::optional<std::string>
sessionBusAddress(const std::function<std::optional<std::string>(const std::string&)>& environment,
                  const std::function<bool(const std::string&)>& isSocket)
{
    if (!isSet(environment("DISPLAY")) && !isSet(environment("WAYLAND_DISPLAY")))
        return std::nullopt;
    const std::optional<std::string> address = environment("DBUS_SESSION_BUS_ADDRESS");
    if (isSet(address))
        return address;
    // Where the bus library itself looks when the session names no address.
    const std::optional<std::string> runtime = environment("XDG_RUNTIME_DIR");
    if (!isSet(runtime))
        return std::nullopt;
    // A trailing slash is not doubled: /run/user/1000 and /run/user/1000/ both give
    // /run/user/1000/bus.
    const std::string socket = *runtime + (runtime->back() == '/' ? "bus" : "/bus");
    if (!isSocket(socket))
        return std::nullopt;
    return "unix:path=" + socket;
}

std::string parentWindow(unsigned long window)
{
    if (window == 0)
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "x11:%lx", window);
    return text;
}

std::string requestPath(const std::string& uniqueName, const std::string& token)
{
    // A lone colon is refused too, as it would leave the sender part of the path empty.
    if (uniqueName.size() < 2 || uniqueName.front() != ':' || token.empty())
        return "";
    // The name :1.42 with token t1 ends the path in 1_42/t1, since a D-Bus object path cannot hold
    // a dot.
    std::string sender = uniqueName.substr(1);
    std::replace(sender.begin(), sender.end(), '.', '_');
    return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

bool isReachable(bool hasOwner, const std::vector<std::string>& activatable)
{
    return hasOwner ||
           std::find(activatable.begin(), activatable.end(), scName) != activatable.end();
}

Answer answerOf(unsigned response, const std::vector<std::string>& uris)
{
    if (response == 1)
        return {Answer::Outcome::Cancelled, ""};
    if (response != 0)
        return {};
    // The URIs are joined into one list with CRLF line ends for filePathsOf, which picks out and
    // decodes the file paths.
    std::string list;
    for (const std::string& uri : uris)
        list += uri + "\r\n";
    const std::vector<std::string> paths = filePathsOf(list);
    if (paths.empty())
        return {};
    return {Answer::Outcome::Chosen, paths.front()};
}

} // namespace quelvo::desktopPortal
