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

// Whether `value` holds, at any depth, a list that NumbersOnOneLine shortens.
bool hasNumberList(const nlohmann::json& value)
{
    if (value.is_array() && !value.empty() && allNumbers(value))
        return true;
    if (!value.is_structured())
        return false;
    return std::any_of(value.begin(), value.end(), hasNumberList);
}

void indent(std::string& out, int depth)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// The library's own layout of `value`, moved `depth` levels in. One dump of a
// whole subtree costs far less than one per value; its strings escape their
// line breaks, so every raw one starts a line.
void writeDumped(std::string& out, const nlohmann::json& value, int depth)
{
    const std::string text = value.dump(2);
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start))
    {
        out.append(text, start, end + 1 - start);
        indent(out, depth);
    }
    out.append(text, start, std::string::npos);
}

void write(std::string& out, const nlohmann::json& value, int depth, JsonArrays arrays)
{
    if (arrays == JsonArrays::OneElementALine || !hasNumberList(value))
    {
        writeDumped(out, value, depth);
        return;
    }
    const bool object = value.is_object();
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
