#pragma once

#include "framework/JsonConversions.hpp"
#include "framework/JsonKey.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

namespace quelvo
{

/// A JSON document bound to one file: loaded when constructed, written back
/// when destroyed, with typed access to single values by JSON pointer.
///
/// The value types are std::string, bool, int and float. Reads convert as
/// the settings files need: an int or a float is read from any number or
/// boolean (a real number truncated toward zero for an int), a string and a
/// bool only from their own JSON kind. Anything else raises the JSON
/// library's type error.
class JsonFileWrapper
{
public:
    using Mutator = std::function<nlohmann::json(nlohmann::json)>;

    /// Loads the file at `path`; a missing file gives an empty object,
    /// silently. One that is there but cannot be read (not JSON, empty, a
    /// folder, no permission) also gives an empty object, after it has been
    /// kept aside (keepAside) so that the next write cannot lose it; a
    /// warning and loadNote() say which file, why, and where it went. When it
    /// cannot even be moved, it is left in place and never written over.
    explicit JsonFileWrapper(const std::string& path);

    /// Writes the document to the file, unless an unreadable file could not
    /// be kept aside. A failure is reported as a warning and never escapes.
    ~JsonFileWrapper();

    JsonFileWrapper(const JsonFileWrapper&) = delete;
    JsonFileWrapper& operator=(const JsonFileWrapper&) = delete;

    /// Makes `key` hold a value of type T: the value found there, converted
    /// and stored back in T's JSON kind, or `value` where there is none.
    /// Throws the library's type error when the document is not an object or
    /// the value found has the wrong kind (the document is then unchanged).
    template <typename T> void initDefault(const std::string& key, const T& value);

    /// The value at `key` as T. Throws the library's out-of-range error when
    /// it is missing and its type error when it has the wrong kind.
    template <typename T> T get(const std::string& key) const;

    /// initDefault(key, value) followed by get(key).
    template <typename T> T get(const std::string& key, const T& value);

    /// Stores `value` at `key`, creating the path, then runs the key's mutator.
    /// A path the library cannot create (a scalar on it, a token that is no
    /// array index) throws its error with the document unchanged.
    template <typename T> void set(const std::string& key, const T& value);

    /// get(key.text(), value) for a key parsed once: the same result and
    /// the same document afterwards, without parsing the key again.
    template <typename T> T get(const JsonKey& key, const T& value);

    /// set(key.text(), value) for a key parsed once.
    template <typename T> void set(const JsonKey& key, const T& value);

    /// Registers (or replaces) the transformation applied whenever a value is
    /// stored under exactly this key text. Throws the library's parse error
    /// for a malformed key, registering nothing.
    void setMutator(const std::string& key, Mutator mutator);

    /// One line for the user about an unreadable file met when loading (what
    /// the constructor warned); empty when the file loaded or was missing.
    const std::string& loadNote() const { return mLoadNote; }

    /// Path of the bound file.
    const std::string& getFilePath() const { return mFilePath; }

    /// The document as held in memory.
    const nlohmann::json& getJson() const { return mJson; }

private:
    template <typename T>
    void initDefaultAt(const std::string& key, const nlohmann::json::json_pointer& pointer,
                       const T& value);
    /// Stores `value` at `pointer`, parsed from `key`.
    void store(const std::string& key, const nlohmann::json::json_pointer& pointer,
               nlohmann::json value);
    void applyMutator(const std::string& key, const nlohmann::json::json_pointer& pointer);
    void requireObject() const;
    /// Where a store to `key` can be done in place: the value its path
    /// before the last token leads to, when no mutator watches the key.
    /// Storing to an existing value, or to a new member of that value when
    /// it is an object, is then all a store would do; anything else is left
    /// to store().
    nlohmann::json* plainParent(const JsonKey& key);
    /// The missing value at `key`, created as a store would create it
    /// (JsonKey::create), when no mutator watches the key; null, with
    /// nothing created, where that is not all a store would do.
    nlohmann::json* createPlainly(const JsonKey& key);

    std::string mFilePath;
    nlohmann::json mJson;
    std::string mLoadNote;
    // An unreadable file that stayed where it was: writing would lose it.
    bool mKeepFile = false;
    std::map<std::string, Mutator> mMutators;
    // Keys come in groups under one parent (a colour's components): the
    // parent plainParent() found last, for the next key with the same one.
    // An in-place store only changes a child of it; store() clears it,
    // since it can reshape the document.
    std::string mCachedParentKey;
    nlohmann::json* mCachedParent = nullptr;
};

template <typename T> void JsonFileWrapper::initDefault(const std::string& key, const T& value)
{
    initDefaultAt<T>(key, nlohmann::json::json_pointer(key), value);
}

template <typename T>
void JsonFileWrapper::initDefaultAt(const std::string& key,
                                    const nlohmann::json::json_pointer& pointer, const T& value)
{
    requireObject();
    // A missing value is the common case on a first run, so it is asked for
    // rather than thrown for: a path the library cannot follow is missing
    // here too, and store() refuses it with the library's own error.
    const T result = mJson.contains(pointer) ? fromJson<T>(mJson.at(pointer)) : value;
    store(key, pointer, toJson<T>(result));
    applyMutator(key, pointer);
}

template <typename T> T JsonFileWrapper::get(const std::string& key) const
{
    const nlohmann::json::json_pointer pointer(key);
    return fromJson<T>(mJson.at(pointer));
}

template <typename T> T JsonFileWrapper::get(const std::string& key, const T& value)
{
    // The settings and style files read hundreds of keys this way: the key
    // is parsed once.
    const nlohmann::json::json_pointer pointer(key);
    initDefaultAt<T>(key, pointer, value);
    return fromJson<T>(mJson.at(pointer));
}

template <typename T> void JsonFileWrapper::set(const std::string& key, const T& value)
{
    const nlohmann::json::json_pointer pointer(key);
    store(key, pointer, toJson<T>(value));
    applyMutator(key, pointer);
}

template <typename T> T JsonFileWrapper::get(const JsonKey& key, const T& value)
{
    requireObject();
    if (nlohmann::json* parent = plainParent(key))
    {
        if (nlohmann::json* found = key.findIn(*parent))
        {
            // A wrongly typed value throws here, before anything changed.
            const T result = fromJson<T>(*found);
            *found = toJson<T>(result);
            return fromJson<T>(*found);
        }
        if (parent->is_object())
        {
            nlohmann::json& added = (*parent)[key.lastName()];
            added = toJson<T>(value);
            return fromJson<T>(added);
        }
    }
    if (nlohmann::json* created = createPlainly(key))
    {
        *created = toJson<T>(value);
        return fromJson<T>(*created);
    }
    initDefaultAt<T>(key.text(), key.pointer(), value);
    return fromJson<T>(mJson.at(key.pointer()));
}

template <typename T> void JsonFileWrapper::set(const JsonKey& key, const T& value)
{
    if (nlohmann::json* parent = plainParent(key))
    {
        nlohmann::json* target = key.findIn(*parent);
        if (!target && parent->is_object())
            target = &(*parent)[key.lastName()];
        if (target)
        {
            *target = toJson<T>(value);
            return;
        }
    }
    if (nlohmann::json* created = createPlainly(key))
    {
        *created = toJson<T>(value);
        return;
    }
    store(key.text(), key.pointer(), toJson<T>(value));
    applyMutator(key.text(), key.pointer());
}

} // namespace quelvo
