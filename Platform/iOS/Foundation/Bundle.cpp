#include "Platform/iOS/Foundation/Bundle.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>

namespace ios
{
namespace
{
std::string s_BundlePath;
} // namespace

void SetMainBundlePath(const char* path) { s_BundlePath = path != nullptr ? path : ""; }

const std::string& GetMainBundlePath() { return s_BundlePath; }

std::optional<std::string> GetInfoDictionaryString(const char* key)
{
    if (s_BundlePath.empty() || key == nullptr)
        return std::nullopt;
    pugi::xml_document document;
    // No entity expansion beyond the XML built-ins, no external files.
    if (!document.load_file((s_BundlePath + "/Info.plist").c_str(), pugi::parse_default))
        return std::nullopt;
    const pugi::xml_node dictionary = document.child("plist").child("dict");
    for (pugi::xml_node node = dictionary.first_child(); node; node = node.next_sibling())
    {
        if (std::strcmp(node.name(), "key") != 0 || std::strcmp(node.child_value(), key) != 0)
            continue;
        const pugi::xml_node value = node.next_sibling();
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
        const char first = text[0];
        return first == 'Y' || first == 'y' || first == 'T' || first == 't' || (first >= '1' && first <= '9');
    }
    return std::nullopt;
}
} // namespace ios
