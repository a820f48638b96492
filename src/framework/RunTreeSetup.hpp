#pragma once

#include "framework/RunTree.hpp"

#include <filesystem>

namespace quelvo::runTree
{

// The file-system side of RunTree: gathers this process's facts and carries
// a choice out.

/// This process's facts: its working directory, its executable (through
/// /proc/self/exe), the places compiled in from the build's install prefix,
/// $XDG_CONFIG_HOME, and $HOME or, when that is unset, the account's home.
Facts gatherFacts();

/// True when `folder` holds the folders fonts/ and textures/, links
/// followed.
bool holdsTree(const std::filesystem::path& folder);

/// Makes `user` a tree over the installed `tree` by userFolderPlan: folders
/// made; the layouts copied only when missing, through a temporary file so
/// that a program starting at the same moment never reads half of one;
/// links made, and remade when they lead elsewhere. A real file or folder
/// where a link belongs is the user's and is kept. Nothing inside `tree` is
/// written. Throws std::runtime_error naming what could not be made.
void prepareUserFolder(const std::filesystem::path& tree, const std::filesystem::path& user);

/// Makes the process run in `choice`: prepares the per-user folder of an
/// installed tree, then makes the choice's working directory the process's.
/// Throws std::runtime_error when there is no per-user folder to be had, it
/// cannot be made, or the directory cannot be entered.
void enter(const Choice& choice);

} // namespace quelvo::runTree
