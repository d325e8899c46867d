#include "Runtime/Shaders/Parser/ShaderTags.h"

#include <map>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Runtime/StringUtility.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"

namespace
{
struct LessNoCase
{
    bool operator()(const EngineString& a, const EngineString& b) const
    {
        return CompareStringNoCase(a.c_str(), b.c_str()) < 0;
    }
};

struct ShaderTagRegistry
{
    std::vector<EngineString> names;
    std::map<EngineString, int32_t, LessNoCase> ids;
};

ShaderTagRegistry* s_Registry = nullptr;

int32_t Register(ShaderTagRegistry& registry, const char* name)
{
    EngineString key(name);
    auto found = registry.ids.find(key);
    if (found != registry.ids.end())
        return found->second;
    int32_t id = static_cast<int32_t>(registry.names.size());
    registry.names.push_back(key);
    registry.ids.emplace(key, id);
    return id;
}

const char* const kBuiltinTags[Tintforge::kBuiltinShaderTagCount] = {
    "LIGHTMODE",       "SHADOWCASTER",  "SHADOWCOLLECTOR", "Vertex",         "VertexLM",
    "VertexLMRGBM",    "true",          "QUEUE",           "REQUIREOPTIONS", "FORCENOSHADOWCASTING",
    "IGNOREPROJECTOR", "SHADOWSUPPORT",
};

ShaderTagRegistry& Registry()
{
    if (s_Registry == nullptr)
    {
        s_Registry = ORVEX_NEW(ShaderTagRegistry, kMemShader)();
        for (const char* name : kBuiltinTags)
            Register(*s_Registry, name);
    }
    return *s_Registry;
}

void StartupShaderTags(void*)
{
    RegisterBuiltinShaderTags();
}

void ShutdownShaderTags(void*)
{
    CleanupShaderTags();
}

InitAndCleanupRegistration s_Registration(&StartupShaderTags, &ShutdownShaderTags, 0);
} // namespace

int32_t GetShaderTagID(const char* name)
{
    return Register(Registry(), name);
}

const char* GetShaderTagName(int32_t id)
{
    const ShaderTagRegistry& registry = Registry();
    if (id < 0 || static_cast<size_t>(id) >= registry.names.size())
        return "<unknown tag>";
    return registry.names[id].c_str();
}

void RegisterBuiltinShaderTags()
{
    ShaderTagRegistry& registry = Registry();
    for (const char* name : kBuiltinTags)
        Register(registry, name);
}

void CleanupShaderTags()
{
    if (s_Registry == nullptr)
        return;
    ORVEX_DELETE(s_Registry, kMemShader);
    s_Registry = nullptr;
}
