// The settings document against any file text and any sequence of typed
// operations, then its write on destruction and the read back.
//
// Input: the file text, a NUL, then the operations (see runOperation). The
// JSON library's errors and std::runtime_error are the program's answers to a
// bad file or key; anything else, or a broken promise, is a finding.

#include "FuzzSupport.hpp"
#include "framework/JsonFileWrapper.hpp"
#include "framework/Utility.hpp"

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using nlohmann::json;
using quelvo::JsonFileWrapper;
using namespace quelvo::fuzz;

namespace
{

constexpr int scMaxOperations = 48;

// Names the program uses, and texts the pointer syntax treats specially.
const char* const scTokens[] = {
    "zoomLevel",  "background", "r",     "g",        "b",    "selectedStyle",
    "filterText", "filePath",   "style", "colors",   "x",    "w",
    "io",         "fontSize",   "alpha", "-",        "",     "~0",
    "~1",         "a~1b",       "~",     "~2",       "0",    "1",
    "01",         "-1",         " ",     "\xC3\xA9", "\xFF",
};

// A key as the program could spell one: "/"-joined tokens. Array indices are
// kept to two digits: keys come from the program's own code, and a large
// index only makes the library grow an array to it.
std::string makeKey(FuzzedDataProvider& input)
{
    const int tokens = input.ConsumeIntegralInRange(0, 5);
    std::string key;
    // A key without the leading "/" is malformed, and must be refused.
    if (input.ConsumeIntegralInRange(0, 15) != 0)
        key = "";
    else
        key = input.ConsumeBool() ? "x" : "0";
    for (int i = 0; i < tokens; ++i)
    {
        std::string token;
        switch (input.ConsumeIntegralInRange(0, 3))
        {
        case 0:
            token = std::to_string(input.ConsumeIntegralInRange(0, 20));
            break;
        case 1:
        {
            token = input.ConsumeRandomLengthString(12);
            std::string escaped;
            for (char c : token)
                escaped += c == '/' ? std::string("~1") : std::string(1, c);
            token = escaped.find_first_not_of("0123456789") == std::string::npos
                        ? escaped.substr(0, 2)
                        : escaped;
            break;
        }
        default:
            token = input.PickValueInArray(scTokens);
            break;
        }
        key += "/" + token;
    }
    return key;
}

enum class Type
{
    String,
    Bool,
    Int,
    Float
};

template <typename T> T makeValue(FuzzedDataProvider& input);

template <> std::string makeValue<std::string>(FuzzedDataProvider& input)
{
    return input.ConsumeRandomLengthString(24);
}

template <> bool makeValue<bool>(FuzzedDataProvider& input)
{
    return input.ConsumeBool();
}

template <> int makeValue<int>(FuzzedDataProvider& input)
{
    return input.ConsumeIntegral<int>();
}

template <> float makeValue<float>(FuzzedDataProvider& input)
{
    // Only finite values: the program stores what sliders and files give,
    // and JSON has no spelling for the others.
    const float value = input.ConsumeFloatingPoint<float>();
    return std::isfinite(value) ? value : 0.f;
}

// A transformation like the ones a program registers: pure functions of the
// stored value, some of which change its kind or refuse it.
JsonFileWrapper::Mutator makeMutator(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange(0, 5))
    {
    case 0:
        return [](json value) { return value; };
    case 1:
        return [low = input.ConsumeIntegralInRange(-100, 100)](json value)
        {
            if (value.is_number_integer() && value.get<std::int64_t>() < low)
                return json(low);
            return value;
        };
    case 2:
        return [](json) { return json("changed"); };
    case 3:
        return [](json) { return json(); };
    case 4:
        return [](json) -> json { throw std::runtime_error("refused"); };
    default:
        return [](json value) { return json::array({value}); };
    }
}

// What the document holds, for telling whether an operation changed it: the
// JSON library's hash reads every member, element and value (the kind of a
// number too) and, unlike a copy, allocates nothing.
std::size_t fingerprint(const json& document)
{
    return std::hash<json>{}(document);
}

// Runs the operation with its value type; a throwing operation that promises
// to leave the document alone is checked for doing so.
template <typename T>
void runTyped(JsonFileWrapper& wrapper, int operation, const std::string& key,
              FuzzedDataProvider& input, bool hasMutator)
{
    // initDefault and set promise an unchanged document when they throw;
    // a key's mutator runs after the store and may throw itself, so it is
    // left out. (A get with a default may throw from its get, after its
    // initDefault has stored.) A get without one never changes it.
    const bool unchangedOnThrow = (operation == 0 || operation == 3) && !hasMutator;
    const bool unchanged = operation == 1;
    const std::size_t before = unchangedOnThrow || unchanged ? fingerprint(wrapper.getJson()) : 0;
    try
    {
        switch (operation)
        {
        case 0:
            wrapper.initDefault<T>(key, makeValue<T>(input));
            break;
        case 1:
            (void)wrapper.get<T>(key);
            break;
        case 2:
            (void)wrapper.get<T>(key, makeValue<T>(input));
            break;
        default:
            wrapper.set<T>(key, makeValue<T>(input));
            break;
        }
    }
    catch (const json::exception& error)
    {
        if (tracing())
            std::fprintf(stderr, "  threw %s\n", error.what());
        if (unchangedOnThrow || unchanged)
            FUZZ_REQUIRE(fingerprint(wrapper.getJson()) == before);
        throw;
    }
    if (unchanged)
        FUZZ_REQUIRE(fingerprint(wrapper.getJson()) == before);
}

void runOperation(JsonFileWrapper& wrapper, FuzzedDataProvider& input,
                  std::set<std::string>& mutators)
{
    const int operation = input.ConsumeIntegralInRange(0, 4);
    const std::string key = makeKey(input);
    if (operation == 4)
    {
        const std::size_t before = fingerprint(wrapper.getJson());
        try
        {
            wrapper.setMutator(key, makeMutator(input));
            mutators.insert(key);
        }
        catch (const json::exception&)
        {
            FUZZ_REQUIRE(fingerprint(wrapper.getJson()) == before);
            throw;
        }
        return;
    }
    const bool hasMutator = mutators.count(key) != 0;
    if (tracing())
        std::fprintf(
            stderr, "operation %d on '%s'%s, document %s\n", operation, key.c_str(),
            hasMutator ? " (mutator)" : "",
            wrapper.getJson().dump(-1, ' ', false, json::error_handler_t::replace).c_str());
    switch (input.PickValueInArray({Type::String, Type::Bool, Type::Int, Type::Float}))
    {
    case Type::String:
        runTyped<std::string>(wrapper, operation, key, input, hasMutator);
        break;
    case Type::Bool:
        runTyped<bool>(wrapper, operation, key, input, hasMutator);
        break;
    case Type::Int:
        runTyped<int>(wrapper, operation, key, input, hasMutator);
        break;
    case Type::Float:
        runTyped<float>(wrapper, operation, key, input, hasMutator);
        break;
    }
}

// Whether the library can write `document` (strings must be UTF-8).
bool writable(const json& document)
{
    try
    {
        (void)document.dump();
        return true;
    }
    catch (const json::type_error&)
    {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceErrorStream();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [fileText, operations] = splitAtNul(data, size);
    FuzzedDataProvider input(reinterpret_cast<const std::uint8_t*>(operations.data()),
                             operations.size());
    const std::filesystem::path path = scratchFolder() / "config.json";
    placeFile(path, fileText, input.ConsumeIntegralInRange(0, 7) != 0);

    std::optional<json> last;
    {
        JsonFileWrapper wrapper(path.string());
        // A file that could not be read is kept aside byte for byte, never
        // written over.
        if (!wrapper.loadNote().empty())
        {
            const std::vector<std::filesystem::path> kept = keptAsideCopies(path);
            FUZZ_REQUIRE(kept.size() == 1);
            std::ifstream file(kept[0], std::ios::binary);
            const std::string keptText((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
            FUZZ_REQUIRE(keptText == fileText);
        }
        std::set<std::string> mutators;
        for (int i = 0; i < scMaxOperations && input.remaining_bytes() > 0; ++i)
        {
            try
            {
                runOperation(wrapper, input, mutators);
            }
            catch (const json::exception&)
            {
            }
            catch (const std::runtime_error&)
            {
            }
        }
        if (writable(wrapper.getJson()))
            last = wrapper.getJson();
    }

    // What the destructor wrote is the document as it was held.
    if (last)
    {
        json reread;
        try
        {
            reread = quelvo::readJson(path.string());
        }
        catch (const std::runtime_error&)
        {
            // Nesting past the reader's limit: refused as designed.
            return 0;
        }
        FUZZ_REQUIRE(reread == *last);

        // A second write of what was read gives the same document again.
        const std::string copy = (scratchFolder() / "copy.json").string();
        quelvo::writeJson(copy, reread);
        FUZZ_REQUIRE(quelvo::readJson(copy) == reread);
    }
    return 0;
}
