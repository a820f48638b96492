#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelvo::fileChooser
{

// Which of the desktop's own file choosers shows the open dialog, how it is
// started and what its answer means. Pure: the environment and the file
// system come in as functions.

/// A chooser program the tool knows how to drive.
enum class Kind
{
    None, ///< nothing usable: the folder field takes the focus instead
    Zenity,
    Kdialog
};

/// How to start the chosen program.
struct Command
{
    Kind kind = Kind::None;
    /// The program's path first, then its arguments; empty for Kind::None.
    std::vector<std::string> arguments;
};

/// What the caller knows when the dialog is asked for.
struct Request
{
    /// The folder the dialog starts in (absolute), or empty.
    std::string startFolder;
    /// The X window the dialog belongs to, 0 for none.
    unsigned long window = 0;
};

/// The directories of a PATH value in order; an empty entry is the working
/// directory, as the shell takes it.
std::vector<std::string> pathDirectories(const std::string& path);

/// The chooser to run: none without a display (DISPLAY or WAYLAND_DISPLAY
/// from `environment`); else the first of `zenity` and `kdialog` that
/// `isProgram` accepts in PATH's directories, kdialog first on a KDE desktop
/// (XDG_CURRENT_DESKTOP naming KDE). `environment` answers nothing for an
/// unset variable.
Command choose(const std::function<std::optional<std::string>(const std::string&)>& environment,
               const std::function<bool(const std::string&)>& isProgram, const Request& request);

/// The path the user chose, from everything the chooser of `kind` wrote to
/// its standard output and its exit status; nothing when the user cancelled
/// (a status other than 0, or no path written). The path is the first line,
/// without its line end.
std::optional<std::string> parseAnswer(Kind kind, const std::string& output, int exitStatus);

} // namespace quelvo::fileChooser
