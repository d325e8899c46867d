#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ios
{
// The main bundle: the application folder and its information dictionary,
// the property list "Info.plist" in it (XML form). Main thread only.
void SetMainBundlePath(const char* path);
const std::string& GetMainBundlePath();
// The text value of a top-level key of the information dictionary; nothing
// when the file, the key or a text value under it is missing.
std::optional<std::string> GetInfoDictionaryString(const char* key);
// A top-level key as a boolean: <true/> and <false/>, a number (non-zero is
// true) or a text starting with Y, y, T, t or a non-zero digit; nothing when
// the key is missing.
std::optional<bool> GetInfoDictionaryBool(const char* key);
// The texts of a top-level array of texts; empty when it is missing.
std::vector<std::string> GetInfoDictionaryStringArray(const char* key);
// A top-level <integer> (or a text holding a number); nothing when missing.
std::optional<long> GetInfoDictionaryInteger(const char* key);
// Whether the bundle folder holds the file "<name>.<type>"; its path.
bool BundleHasResource(const std::string& name, const char* type);
std::string BundleResourcePath(const std::string& name, const char* type);
} // namespace ios
