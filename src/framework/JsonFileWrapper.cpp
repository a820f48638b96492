#include "framework/JsonFileWrapper.hpp"

#include "framework/AtomicFile.hpp"
#include "framework/Utility.hpp"
#include "framework/Warning.hpp"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvo
{

namespace
{

using Json = nlohmann::json;

// A token of digits only, or an empty one, makes a missing value an array;
// the library then refuses it as an index when it is empty, has a leading
// zero or is too long for an array size.
bool isRefusedIndex(std::string_view token)
{
    const bool digitsOnly =
        std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digitsOnly &&
           (token.empty() || (token.size() > 1 && token[0] == '0') || token.size() > 9);
}

// Why a file that is there could not be loaded, in the user's words: the
// parser's place and complaint, or what the file is. The parser quotes the
// bytes it stopped at; only printable ASCII of them is shown.
std::string unreadableReason(const std::string& path, const std::exception& error)
{
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return "it is a folder";
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return "it is not a regular file";
    if (::access(path.c_str(), R_OK) != 0)
        return std::strerror(errno);
    if (info.st_size == 0)
        return "it is empty";
    if (dynamic_cast<const Json::parse_error*>(&error) == nullptr)
        return std::string(error.what()).find("Failed to parse") != std::string::npos
                   ? "it nests deeper than " + std::to_string(scMaxJsonDepth) + " levels"
                   : "it cannot be read";
    std::string message = error.what();
    const std::size_t end = message.find("] ");
    if (message.rfind("[json.exception.", 0) == 0 && end != std::string::npos)
        message.erase(0, end + 2);
    if (message.rfind("parse error at ", 0) == 0)
        message.erase(0, 15);
    for (char& c : message)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            c = '?';
    return message;
}

} // namespace

template <> std::string fromJson<std::string>(const Json& value)
{
    return value.get<std::string>();
}

template <> bool fromJson<bool>(const Json& value)
{
    return value.get<bool>();
}

template <> int fromJson<int>(const Json& value)
{
    // A real number outside int's range cannot be converted without undefined
    // behaviour; it saturates instead.
    if (value.is_number_float())
    {
        const double number = value.get<double>();
        if (number >= static_cast<double>(INT_MAX))
            return INT_MAX;
        if (number <= static_cast<double>(INT_MIN))
            return INT_MIN;
        return static_cast<int>(number);
    }
    if (value.is_number_integer() && !value.is_number_unsigned())
    {
        const auto number = value.get<std::int64_t>();
        return static_cast<int>(number);
    }
    return value.get<int>();
}

template <> float fromJson<float>(const Json& value)
{
    if (value.is_number_float())
    {
        const double number = value.get<double>();
        if (number > static_cast<double>(FLT_MAX))
            return FLT_MAX;
        if (number < -static_cast<double>(FLT_MAX))
            return -FLT_MAX;
        return static_cast<float>(number);
    }
    return value.get<float>();
}

template <> Json toJson<std::string>(const std::string& value)
{
    return Json(value);
}

template <> Json toJson<bool>(const bool& value)
{
    return Json(value);
}

template <> Json toJson<int>(const int& value)
{
    return Json(static_cast<std::int64_t>(value));
}

template <> Json toJson<float>(const float& value)
{
    return Json(static_cast<double>(value));
}

JsonFileWrapper::JsonFileWrapper(const std::string& path) : mFilePath(path)
{
    mJson = Json::object();
    struct stat info;
    if (::lstat(mFilePath.c_str(), &info) != 0 && errno == ENOENT)
        return;
    try
    {
        mJson = readJson(mFilePath);
        return;
    }
    catch (const std::exception& error)
    {
        mJson = Json::object();
        mLoadNote = mFilePath + " could not be read (" + unreadableReason(mFilePath, error) + "); ";
    }
    try
    {
        mLoadNote += "started on defaults, the original is kept as " +
                     keepAside(mFilePath, keepAsideStamp());
    }
    catch (const std::exception& error)
    {
        mKeepFile = true;
        mLoadNote += "it stays as it is (keeping it aside failed: " + std::string(error.what()) +
                     ") and this run's settings are not saved";
    }
    warn(mLoadNote);
}

JsonFileWrapper::~JsonFileWrapper()
{
    if (mKeepFile)
        return;
    try
    {
        writeJson(mFilePath, mJson);
    }
    catch (const std::exception& error)
    {
        warn("JsonFileWrapper - Failed to save " + mFilePath + ": " + error.what());
    }
}

void JsonFileWrapper::setMutator(const std::string& key, Mutator mutator)
{
    const Json::json_pointer pointer(key);
    (void)pointer;
    mMutators[key] = std::move(mutator);
}

void JsonFileWrapper::requireObject() const
{
    if (!mJson.is_object())
    {
        throw Json::type_error::create(
            306, std::string("cannot use a key with a document of type ") + mJson.type_name(),
            &mJson);
    }
}

Json* JsonFileWrapper::plainParent(const JsonKey& key)
{
    // The empty key names the whole document, which has no parent; its
    // parent text would match that of a key of one token.
    if (key.text().empty() || (!mMutators.empty() && mMutators.count(key.text()) != 0))
        return nullptr;
    if (mCachedParent && key.parentText() == mCachedParentKey)
        return mCachedParent;
    Json* parent = key.findParent(mJson);
    if (parent)
    {
        mCachedParentKey = key.parentText();
        mCachedParent = parent;
    }
    return parent;
}

Json* JsonFileWrapper::createPlainly(const JsonKey& key)
{
    if (key.text().empty() || (!mMutators.empty() && mMutators.count(key.text()) != 0))
        return nullptr;
    // Growing an array may move the remembered parent.
    mCachedParent = nullptr;
    return key.create(mJson);
}

void JsonFileWrapper::store(const std::string& key, const Json::json_pointer& pointer, Json value)
{
    mCachedParent = nullptr;
    // The library's creating access: a null on the path becomes an array for
    // an index token and an object otherwise, arrays grow with nulls, and a
    // scalar on the path raises its out-of-range error. A scalar can only be
    // met before anything is created; an index the library refuses can come
    // after it has made the containers before it, so such a path is created
    // on a copy, which keeps the document whole when it fails.
    // The tokens are read off the key's text, which costs no copies: escapes
    // never spell digits, so a raw token is an index exactly where the
    // parsed one is.
    bool mayFailPartWay = false;
    for (std::size_t start = 1; start <= key.size() && !mayFailPartWay;)
    {
        const std::size_t end = std::min(key.find('/', start), key.size());
        mayFailPartWay = isRefusedIndex(std::string_view(key).substr(start, end - start));
        start = end + 1;
    }
    if (!mayFailPartWay)
    {
        mJson[pointer] = std::move(value);
        return;
    }
    Json updated = mJson;
    updated[pointer] = std::move(value);
    mJson = std::move(updated);
}

void JsonFileWrapper::applyMutator(const std::string& key, const Json::json_pointer& pointer)
{
    const auto found = mMutators.find(key);
    if (found == mMutators.end())
        return;
    Json current = mJson.at(pointer);
    store(key, pointer, found->second(std::move(current)));
}

} // namespace quelvo
