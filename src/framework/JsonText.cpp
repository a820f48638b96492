#include "framework/JsonText.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace quelvo
{

namespace
{

bool allNumbers(const nlohmann::json& array)
{
    return std::all_of(array.begin(), array.end(),
                       [](const nlohmann::json& element) { return element.is_number(); });
}

void indent(std::string& out, int depth)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void write(std::string& out, const nlohmann::json& value, int depth, JsonArrays arrays)
{
    const bool object = value.is_object();
    if ((!object && !value.is_array()) || value.empty())
    {
        out += value.dump();
        return;
    }
    if (!object && arrays == JsonArrays::NumbersOnOneLine && allNumbers(value))
    {
        out += '[';
        for (auto element = value.begin(); element != value.end(); ++element)
        {
            if (element != value.begin())
                out += ", ";
            out += element->dump();
        }
        out += ']';
        return;
    }
    out += object ? "{\n" : "[\n";
    for (auto element = value.begin(); element != value.end(); ++element)
    {
        if (element != value.begin())
            out += ",\n";
        indent(out, depth + 1);
        if (object)
            out += nlohmann::json(element.key()).dump() + ": ";
        write(out, element.value(), depth + 1, arrays);
    }
    out += '\n';
    indent(out, depth);
    out += object ? '}' : ']';
}

} // namespace

std::string jsonText(const nlohmann::json& document, JsonArrays arrays)
{
    std::string out;
    write(out, document, 0, arrays);
    return out;
}

} // namespace quelvo
