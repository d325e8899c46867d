/*
 * Looks up single entries of the application's Info.plist and locates files in the bundle folder.
 * Both work from one shared path, so SetMainBundlePath has to run first; until then the dictionary
 * lookups come back empty and BundleHasResource returns false. Each dictionary lookup loads and
 * parses the file again, so a changed file or path shows on the next call, at the price of one
 * parse per key. A file that cannot be loaded gives the same empty result as a missing key.
 */
#include "Platform/iOS/Foundation/Bundle.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace ios
{
namespace
{
std::string s_BundlePath;
} // namespace

void SetMainBundlePath(const char* path)
{
    s_BundlePath = path != nullptr ? path : "";
}

// The reference is to the shared string itself, so a caller that holds it sees the text change at
// the next SetMainBundlePath.
const std::string& GetMainBundlePath()
{
    return s_BundlePath;
}

std::optional<std::string> GetInfoDictionaryString(const char* key)
{
    if (s_BundlePath.empty() || key == nullptr)
        return std::nullopt;
    pugi::xml_document document;
    // No entity expansion beyond the XML built-ins, no external files.
    if (!document.load_file((s_BundlePath + "/Info.plist").c_str(), pugi::parse_default))
        return std::nullopt;
    const pugi::xml_node dictionary = document.child("plist").child("dict");
    // Keys and values are alternating siblings. The default parse drops comments and
    // whitespace-only text, so the node after a key is its value. Testing the element name keeps a
    // value whose text equals the key from matching.
    for (pugi::xml_node node = dictionary.first_child(); node; node = node.next_sibling())
    {
        if (std::strcmp(node.name(), "key") != 0 || std::strcmp(node.child_value(), key) != 0)
            continue;
        const pugi::xml_node value = node.next_sibling();
        // The first matching key decides: a value of another type ends the search. An empty string
        // element still gives an empty text, not nothing.
        if (!value || std::strcmp(value.name(), "string") != 0)
            return std::nullopt;
        return std::string(value.child_value());
    }
    return std::nullopt;
}

std::optional<bool> GetInfoDictionaryBool(const char* key)
{
    if (s_BundlePath.empty() || key == nullptr)
        return std::nullopt;
    pugi::xml_document document;
    if (!document.load_file((s_BundlePath + "/Info.plist").c_str(), pugi::parse_default))
        return std::nullopt;
    const pugi::xml_node dictionary = document.child("plist").child("dict");
    for (pugi::xml_node node = dictionary.first_child(); node; node = node.next_sibling())
    {
        if (std::strcmp(node.name(), "key") != 0 || std::strcmp(node.child_value(), key) != 0)
            continue;
        const pugi::xml_node value = node.next_sibling();
        if (!value)
            return std::nullopt;
        if (std::strcmp(value.name(), "true") == 0)
            return true;
        if (std::strcmp(value.name(), "false") == 0)
            return false;
        const char* text = value.child_value();
        if (std::strcmp(value.name(), "integer") == 0 || std::strcmp(value.name(), "real") == 0)
            return std::atof(text) != 0.0;
        // An empty element has the text "", so its first character is the terminator and the
        // result is false. "YES" and "1" give true, "NO" and "0" false.
        const char first = text[0];
        return first == 'Y' || first == 'y' || first == 'T' || first == 't' || (first >= '1' && first <= '9');
    }
    return std::nullopt;
}

namespace
{
// The returned node is a handle into the caller's document, which therefore has to outlive it. A
// null node, which tests false, stands for every failure.
pugi::xml_node FindInfoValue(pugi::xml_document& document, const char* key)
{
    if (s_BundlePath.empty() || key == nullptr ||
        !document.load_file((s_BundlePath + "/Info.plist").c_str(), pugi::parse_default))
        return pugi::xml_node();
    const pugi::xml_node dictionary = document.child("plist").child("dict");
    for (pugi::xml_node node = dictionary.first_child(); node; node = node.next_sibling())
    {
        if (std::strcmp(node.name(), "key") == 0 && std::strcmp(node.child_value(), key) == 0)
            return node.next_sibling();
    }
    return pugi::xml_node();
}
} // namespace

std::vector<std::string> GetInfoDictionaryStringArray(const char* key)
{
    std::vector<std::string> entries;
    pugi::xml_document document;
    const pugi::xml_node value = FindInfoValue(document, key);
    if (!value || std::strcmp(value.name(), "array") != 0)
        return entries;
    for (pugi::xml_node item = value.first_child(); item; item = item.next_sibling())
    {
        // Items of other types are skipped, so an index here can differ from the one in the file:
        // "a", 5, "b" gives two entries.
        if (std::strcmp(item.name(), "string") == 0)
            entries.emplace_back(item.child_value());
    }
    return entries;
}

std::optional<long> GetInfoDictionaryInteger(const char* key)
{
    pugi::xml_document document;
    const pugi::xml_node value = FindInfoValue(document, key);
    if (!value || (std::strcmp(value.name(), "integer") != 0 && std::strcmp(value.name(), "string") != 0))
        return std::nullopt;
    char* end = nullptr;
    const long number = std::strtol(value.child_value(), &end, 10);
    // No digits were consumed, which tells a text such as "abc" from a real 0. Text after the
    // number is ignored, so "12px" gives 12.
    if (end == value.child_value())
        return std::nullopt;
    return number;
}

std::string BundleResourcePath(const std::string& name, const char* type)
{
    return s_BundlePath + "/" + name + "." + (type != nullptr ? type : "");
}

bool BundleHasResource(const std::string& name, const char* type)
{
    if (s_BundlePath.empty() || name.empty() || name.find('/') != std::string::npos)
        return false;
    // With an error code the file test reports a missing or unreadable path as false instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(BundleResourcePath(name, type), error);
}
} // namespace ios
