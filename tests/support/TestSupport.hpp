#pragma once

#include "framework/Warning.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace quelvo::test
{

inline std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("test: cannot read " + path);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error("test: cannot write " + path);
    file << content;
}

/// A fresh directory under the system's temporary folder, removed with
/// everything in it when the object goes.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "murvane-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("test: mkdtemp failed");
        mPath = pattern;
    }

    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::permissions(mPath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(mPath, ignored);
    }

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return mPath; }
    std::string file(const std::string& relative) const { return mPath + "/" + relative; }
    void write(const std::string& relative, const std::string& content) const
    {
        writeFile(file(relative), content);
    }
    std::string read(const std::string& relative) const { return readFile(file(relative)); }
    bool exists(const std::string& relative) const
    {
        return std::filesystem::exists(file(relative));
    }

private:
    std::string mPath;
};

/// Changes the working directory for the lifetime of the object.
class ScopedChdir
{
public:
    explicit ScopedChdir(const std::string& path) : mPrevious(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~ScopedChdir()
    {
        std::error_code ignored;
        std::filesystem::current_path(mPrevious, ignored);
    }
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

private:
    std::filesystem::path mPrevious;
};

/// Collects the warnings issued while it exists, instead of letting them
/// reach standard error.
class WarningCapture
{
public:
    WarningCapture() : mSink([this](const std::string& line) { mLines.push_back(line); }) {}
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    const std::vector<std::string>& lines() const { return mLines; }

    /// Every line, each followed by a newline, as standard error would show them.
    std::string text() const
    {
        std::string all;
        for (const std::string& line : mLines)
            all += line + "\n";
        return all;
    }

private:
    // Declared first: the sink that appends to it goes before it does.
    std::vector<std::string> mLines;
    ScopedWarningSink mSink;
};

} // namespace quelvo::test
