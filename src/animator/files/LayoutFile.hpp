#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace quelvo
{

class LayoutDocument;

/// The layout file at `path` as the animator starts on it, and as a reload
/// takes it: an object. A file that is not JSON, or holds something else,
/// throws std::runtime_error naming the file ("data/layouts.json: must be an
/// object, is array"); one that cannot be read throws readJson's error.
nlohmann::json readLayoutFile(const std::string& path);

/// Why reading the layout file at `path` failed with `error` (thrown by
/// readLayoutFile), as the panel says it: "<path>: <why>", without the JSON
/// library's error code.
std::string layoutFileProblem(const std::string& path, const std::exception& error);

/// Writes `document`'s toSave() to `path` (atomically, in the settings'
/// layout), then takes it as the document on disk with no edits, returning
/// an empty text. The file is looked at first, so that nothing on disk is
/// lost:
/// - values other than the document last read or saved (a change not yet
///   taken in) are not written over: they go to the document's
///   diskChanged(), which with edits asks first (hasConflict()); nothing is
///   written, and the line returned says so. Nothing is written either while
///   a conflict waits.
/// - a file that is there but cannot be read is kept aside (keepAside)
///   before the save, and the line returned says where.
/// Throws writeJson's and keepAside's errors, with nothing changed.
std::string saveLayoutFile(LayoutDocument& document, const std::string& path);

} // namespace quelvo
