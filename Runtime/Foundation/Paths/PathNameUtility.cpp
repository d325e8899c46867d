/*
 * Computes on path text alone and never looks at the disk. Most functions take a view and return a
 * new string, with an empty one standing for "no such part"; ConvertBackslashes edits in place and
 * SkipPathPrefix moves a pointer. The two extension functions share FindExtensionDot, so they
 * agree on where a name is split.
 */
#include "Runtime/Foundation/Paths/PathNameUtility.h"

#include <cstring>

namespace
{
EngineString MakeString(std::string_view text)
{
    return EngineString(text.data(), text.size());
}

// Index of the "." that starts the last component's extension, or npos when
// a "/" (or the start of the text) is reached first.
size_t FindExtensionDot(std::string_view path)
{
    // i stays one past the character examined, so the unsigned index stops at 0 instead of
    // wrapping round.
    for (size_t i = path.size(); i > 0; --i)
    {
        char c = path[i - 1];
        if (c == '/')
            return std::string_view::npos;
        // A leading dot counts as well: ".cache" has the extension "cache" and nothing before it.
        // In "dir.d/file" the "/" is met first, so there is none.
        if (c == '.')
            return i - 1;
    }
    return std::string_view::npos;
}
} // namespace

EngineString AppendPathName(std::string_view a, std::string_view b)
{
    if (a.empty())
        return MakeString(b);
    if (b.empty())
        return MakeString(a);

    bool aEndsWithSeparator = a.back() == '/';
    bool bStartsWithSeparator = b.front() == '/';
    // Drops just one character: "a/" and "/b" give "a/b", while "a/" and "//b" give "a//b".
    if (aEndsWithSeparator && bStartsWithSeparator)
        b.remove_prefix(1);

    EngineString result;
    result.reserve(a.size() + b.size() + 1);
    result.append(a.data(), a.size());
    if (!aEndsWithSeparator && !bStartsWithSeparator)
        result.push_back('/');
    result.append(b.data(), b.size());
    return result;
}

EngineString AppendPathNameExtension(std::string_view path, std::string_view extension)
{
    if (extension.empty())
        return MakeString(path);
    EngineString result;
    result.reserve(path.size() + extension.size() + 1);
    result.append(path.data(), path.size());
    result.push_back('.');
    result.append(extension.data(), extension.size());
    return result;
}

EngineString GetPathNameExtension(std::string_view path)
{
    size_t dot = FindExtensionDot(path);
    // A name ending in a dot passes this test but still yields an empty result, so callers cannot
    // tell "name." from "name".
    if (dot == std::string_view::npos)
        return EngineString();
    return MakeString(path.substr(dot + 1));
}

EngineString DeletePathNameExtension(std::string_view path)
{
    size_t dot = FindExtensionDot(path);
    if (dot == std::string_view::npos)
        return MakeString(path);
    return MakeString(path.substr(0, dot));
}

EngineString GetLastPathNameComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return MakeString(path);
    // A trailing "/" gives an empty name: "a/b/" yields "", although DeleteLastPathNameComponent
    // treats "b" as its last component.
    return MakeString(path.substr(slash + 1));
}

EngineString DeleteLastPathNameComponent(std::string_view path)
{
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/')
        --end;
    // Empty text or nothing but "/" has no parent. CreateDirectoryRecursive needs this empty
    // answer to stop climbing.
    if (end == 0)
        return EngineString();

    size_t slash = path.substr(0, end).rfind('/');
    if (slash == std::string_view::npos)
        return EngineString();

    // For "/a//b/", end is 5 and slash is 3; parentEnd then steps back over the doubled "/" to 2,
    // giving "/a".
    size_t parentEnd = slash;
    while (parentEnd > 0 && path[parentEnd - 1] == '/')
        --parentEnd;
    // Only separators stood before the component, as in "/a", so the parent is the root and not an
    // empty string.
    if (parentEnd == 0)
        return EngineString("/", 1);
    return MakeString(path.substr(0, parentEnd));
}

EngineString GetPathAfterFirstSeparator(std::string_view path)
{
    size_t slash = path.find('/');
    if (slash == std::string_view::npos)
        return EngineString();
    return MakeString(path.substr(slash + 1));
}

EngineString StripLeadingSeparator(std::string_view path)
{
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return MakeString(path.substr(1));
    return MakeString(path);
}

void ConvertBackslashes(char* text)
{
    if (text == nullptr)
        return;
    for (; *text != '\0'; ++text)
    {
        if (*text == '\\')
            *text = '/';
    }
}

void ConvertBackslashes(EngineString& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\')
            text[i] = '/';
    }
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart)
{
    const char* rest = path;
    if (prefixLength > 0)
    {
        if (atStart)
        {
            // strncmp stops at the terminator, so a path shorter than the prefix simply fails to
            // match. The comparison ignores component borders: "/data" also matches the start of
            // "/database" and leaves "base".
            if (std::strncmp(path, prefix, prefixLength) == 0)
                rest = path + prefixLength;
        }
        else
        {
            std::string_view text(path);
            size_t at = text.find(std::string_view(prefix, prefixLength));
            if (at != std::string_view::npos)
                rest = path + at + prefixLength;
        }
    }
    // Runs without a match too, so "/x" comes back as "x" even when the prefix is absent or empty.
    while (*rest == '/')
        ++rest;
    return rest;
}
