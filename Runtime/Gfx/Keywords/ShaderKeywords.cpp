#include "Runtime/Gfx/Keywords/ShaderKeywords.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Foundation/Memory/LabelledAllocator.h"

namespace
{
struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using KeywordMap = std::map<const char*, int32_t, NameLess,
                            LabelledAllocator<std::pair<const char* const, int32_t>, kMemShader>>;

KeywordMap* s_Keywords = nullptr;

const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT",
    "DIRECTIONAL",
    "DIRECTIONAL_COOKIE",
    "POINT",
    "POINT_COOKIE",
    "SHADOWS_OFF",
    "SHADOWS_DEPTH",
    "SHADOWS_SCREEN",
    "SHADOWS_CUBE",
    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_NATIVE",
    "SHADOWS_SINGLE_CASCADE",
    "LIGHTMAP_OFF",
    "LIGHTMAP_ON",
    "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_COMBINED",
    "DIRLIGHTMAP_SEPARATE",
    "DYNAMICLIGHTMAP_OFF",
    "DYNAMICLIGHTMAP_ON",
    "FOG_LINEAR",
    "FOG_EXP",
    "FOG_EXP2",
    "_EMISSION",
    "VERTEXLIGHT_ON",
    "SOFTPARTICLES_ON",
    "HDR_LIGHT_PREPASS_ON",
    "ENABLE_LOD_FADE",
    "ORVEX_HDR_ON",
    "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE",
};

void StartupKeywords(void*)
{
    InitShaderKeywords();
}

void ShutdownKeywords(void*)
{
    CleanupShaderKeywords();
}

InitAndCleanupRegistration s_Registration(&StartupKeywords, &ShutdownKeywords, 0);
} // namespace

void InitShaderKeywords()
{
    if (s_Keywords != nullptr)
        return;
    s_Keywords = ORVEX_NEW(KeywordMap, kMemShader)();
    for (const char* name : kBuiltinKeywords)
        GetShaderKeywordIndex(name);
}

void CleanupShaderKeywords()
{
    if (s_Keywords == nullptr)
        return;
    for (auto& entry : *s_Keywords)
        ORVEX_FREE(kMemShader, const_cast<char*>(entry.first));
    ORVEX_DELETE(s_Keywords, kMemShader);
    s_Keywords = nullptr;
}

int32_t GetShaderKeywordIndex(const char* name)
{
    if (s_Keywords == nullptr)
        InitShaderKeywords();
    auto found = s_Keywords->find(name);
    if (found != s_Keywords->end())
        return found->second;

    int32_t count = static_cast<int32_t>(s_Keywords->size());
    if (count >= kMaxShaderKeywords)
    {
        EngineString message = FormatString(
            "Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\nYou will have to delete "
            "some shaders or make them use less keywords.\nKeywords used in project now:",
            kMaxShaderKeywords, name);
        for (const auto& entry : *s_Keywords)
        {
            message += " ";
            message += entry.first;
        }
        ReportLogMessageOnce(message.c_str(), 256, 0);
        return kMaxShaderKeywords - 1;
    }

    size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(ORVEX_MALLOC_ALIGNED(kMemShader, size, 16));
    std::memcpy(copy, name, size);
    s_Keywords->emplace(copy, count);
    return count;
}

const char* GetShaderKeywordName(int32_t index)
{
    if (s_Keywords == nullptr)
        InitShaderKeywords();
    for (const auto& entry : *s_Keywords)
        if (entry.second == index)
            return entry.first;
    return "";
}

namespace
{
ShaderKeywordSet ParseKeywords(char* buffer, size_t length)
{
    ShaderKeywordSet set;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i < length && buffer[i] != ' ')
            continue;
        if (i > start)
        {
            buffer[i] = '\0';
            set.Enable(GetShaderKeywordIndex(buffer + start));
        }
        start = i + 1;
    }
    return set;
}

ShaderKeywordSet KeywordSetFromBytes(const char* text, size_t length)
{
    enum
    {
        kStackBufferSize = 1999
    };
    if (length + 16 <= kStackBufferSize)
    {
        char buffer[kStackBufferSize];
        std::memcpy(buffer, text, length);
        buffer[length] = '\0';
        return ParseKeywords(buffer, length);
    }
    char* buffer = static_cast<char*>(ORVEX_MALLOC_ALIGNED(kMemTempAlloc, length + 1, 16));
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    ShaderKeywordSet set = ParseKeywords(buffer, length);
    ORVEX_FREE(kMemTempAlloc, buffer);
    return set;
}

bool KeywordNameLess(const EngineString& a, const EngineString& b)
{
    size_t common = std::min(a.size(), b.size());
    int order = std::memcmp(a.c_str(), b.c_str(), common);
    return order != 0 ? order < 0 : a.size() < b.size();
}
} // namespace

ShaderKeywordSet ShaderKeywordSetFromString(const char* text)
{
    return KeywordSetFromBytes(text, std::strlen(text));
}

ShaderKeywordSet ShaderKeywordSetFromString(const EngineString& text)
{
    return KeywordSetFromBytes(text.c_str(), text.size());
}

void ShaderKeywordSetToNames(const ShaderKeywordSet& set, KeywordNames& names)
{
    names.clear();
    names.reserve(static_cast<size_t>(std::popcount(set.bits[0])) +
                  static_cast<size_t>(std::popcount(set.bits[1])));
    for (int i = 0; i < kMaxShaderKeywords; ++i)
        if (set.IsEnabled(i))
            names.push_back(EngineString(GetShaderKeywordName(i)));
    std::sort(names.begin(), names.end(), KeywordNameLess);
}

void JoinKeywordNames(const KeywordNames& names, EngineString& text)
{
    text.clear();
    size_t total = 0;
    for (const EngineString& name : names)
        total += name.size() + 1;
    text.reserve(total);
    for (const EngineString& name : names)
    {
        if (!text.empty())
            text += " ";
        text += name;
    }
}

void SortAndJoinKeywordNames(const KeywordNames& names, EngineString& text)
{
    KeywordNames sorted(names);
    std::sort(sorted.begin(), sorted.end(), KeywordNameLess);
    JoinKeywordNames(sorted, text);
}

void ShaderKeywordSetToString(const ShaderKeywordSet& set, EngineString& text)
{
    KeywordNames names;
    ShaderKeywordSetToNames(set, names);
    JoinKeywordNames(names, text);
}
