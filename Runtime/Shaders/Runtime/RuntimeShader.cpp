#include "Runtime/Shaders/Runtime/RuntimeShader.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Runtime/StringUtility.h"
#include "Runtime/Shaders/Parser/ParserShader.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/PropertySheet/ShaderPropertyLookup.h"
#include "Runtime/Shaders/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/SubShader.h"

namespace Tintforge
{
namespace
{
ShaderFinder s_Finder = nullptr;
ShaderDependencyFinder s_DependencyFinder = nullptr;
} // namespace

RuntimeShader::~RuntimeShader()
{
    if (defaultProperties != nullptr)
        defaultProperties->Release(kMemShader);
    for (SubShader* subShader : subShaders)
        ORVEX_DELETE(subShader, kMemShader);
}

void RuntimeShader::ResolveFallback(const ParserShader& parsed, ShaderDependencies& dependencies, bool baked)
{
    (void)parsed;
    if (fallbackName.empty())
        return;
    bool found = false;
    const RuntimeShader* fallback = FindShaderDependency(fallbackName, dependencies, baked, &found);
    if (fallback != nullptr)
    {
        for (const SubShader* subShader : fallback->subShaders)
            subShaders.push_back(ORVEX_NEW(SubShader, kMemShader)(*subShader));
    }
    else if (found)
        PrintConsole("Shader '%s': failed to set fallback shader '%s'\n", GetCurrentShaderName().c_str(),
                     fallbackName.c_str());
    else
        PrintConsole("Shader '%s': fallback shader '%s' not found\n", GetCurrentShaderName().c_str(),
                     fallbackName.c_str());
}

void RuntimeShader::RemoveUnsupportedSubShaders()
{
    for (size_t i = subShaders.size(); i-- > 0;)
    {
        if (!subShaders[i]->RemoveUnsupportedPasses())
        {
            ORVEX_DELETE(subShaders[i], kMemShader);
            subShaders.erase(subShaders.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void RuntimeShader::UpdateSubShaderChoice()
{
    for (SubShader* subShader : subShaders)
        subShader->ComputeInfo();
    const int32_t lodLimit = maximumLOD == -1 ? GetGlobalMaximumShaderLOD() : maximumLOD;
    auto usable = [&](const SubShader* subShader) { return subShader->GetPassCount() > 0 && subShader->lod <= lodLimit; };

    activeSubShaderIndex = 0;
    for (size_t i = 0; i < subShaders.size(); ++i)
    {
        if (usable(subShaders[i]))
        {
            activeSubShaderIndex = static_cast<int32_t>(i);
            break;
        }
    }
    for (int path = 0; path < 5; ++path)
    {
        pathSubShaderIndex[path] = -1;
        for (size_t i = 0; i < subShaders.size(); ++i)
        {
            if (usable(subShaders[i]) && (subShaders[i]->pathMask & (1u << path)) != 0)
            {
                pathSubShaderIndex[path] = static_cast<int32_t>(i);
                break;
            }
        }
        if (path >= 2 && pathSubShaderIndex[path] >= 0)
        {
            for (int earlier = 0; earlier < path; ++earlier)
            {
                if (pathSubShaderIndex[earlier] >= 0 && pathSubShaderIndex[earlier] < pathSubShaderIndex[path])
                {
                    pathSubShaderIndex[path] = -1;
                    break;
                }
            }
        }
    }

    queue = 2000;
    ignoreProjector = false;
    batchingMode = 0;
    if (subShaders.empty())
        return;
    const ShaderTagMap& tags = subShaders[activeSubShaderIndex]->tags;
    auto queueTag = tags.find(kShaderTagQueue);
    if (queueTag != tags.end())
    {
        const char* value = GetShaderTagName(queueTag->second);
        int parsed = 2000;
        if (ParseRenderQueue(value, parsed))
            queue = parsed;
        else
            ErrorString((EngineString("Undefined Queue: '") + value + "'").c_str());
    }
    auto projector = tags.find(kShaderTagIgnoreProjector);
    if (projector != tags.end())
        ignoreProjector = CompareStringNoCase(GetShaderTagName(projector->second), "true") == 0;
    auto batching = tags.find(GetShaderTagID("DisableBatching"));
    if (batching != tags.end())
    {
        const char* value = GetShaderTagName(batching->second);
        if (CompareStringNoCase(value, "true") == 0)
            batchingMode = 1;
        else if (CompareStringNoCase(value, "LodFading") == 0)
            batchingMode = 2;
    }
}

void ResolveDependencies(RuntimeShader& shader, ShaderDependencies& dependencies, bool baked, ShaderErrors& errors)
{
    (void)errors;
    for (const auto& [name, shaderName] : shader.dependencies)
    {
        bool found = false;
        FindShaderDependency(shaderName, dependencies, baked, &found);
        if (!found)
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n", GetCurrentShaderName().c_str(),
                         name.c_str(), shaderName.c_str());
    }
    shader.RemoveUnsupportedSubShaders();
}

bool ParseRenderQueue(const char* text, int& queue)
{
    struct Named
    {
        const char* name;
        int queue;
    };
    static const Named kQueues[] = {
        {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
    };
    size_t length = std::strlen(text);
    for (const Named& named : kQueues)
    {
        size_t nameLength = std::strlen(named.name);
        if (length < nameLength)
            continue;
        bool match = true;
        for (size_t i = 0; i < nameLength && match; ++i)
        {
            char c = text[i];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            match = c == named.name[i];
        }
        if (!match)
            continue;
        long offset = length > nameLength ? std::strtol(text + nameLength, nullptr, 10) : 0;
        if (offset > 1000000)
            offset = 1000000;
        if (offset < -1000000)
            offset = -1000000;
        queue = named.queue + static_cast<int>(offset);
        return true;
    }
    return false;
}

ShaderDependencyFinder SetShaderDependencyFinder(ShaderDependencyFinder finder)
{
    ShaderDependencyFinder previous = s_DependencyFinder;
    s_DependencyFinder = finder;
    return previous;
}

void SetShaderFinder(ShaderFinder finder)
{
    s_Finder = finder;
}

const RuntimeShader* FindShaderDependency(const EngineString& name, ShaderDependencies& dependencies, bool baked,
                                          bool* found)
{
    *found = false;
    if (s_DependencyFinder != nullptr)
    {
        const RuntimeShader* shader = s_DependencyFinder(name.c_str(), baked, found);
        if (*found && !baked)
        {
            bool recorded = false;
            for (const auto& dependency : dependencies)
                recorded = recorded || dependency.second == name;
            if (!recorded)
                dependencies.emplace_back(name, name);
        }
        return shader;
    }
    if (baked)
    {
        bool recorded = false;
        for (const auto& dependency : dependencies)
            recorded = recorded || dependency.second == name;
        if (!recorded)
            return nullptr;
    }
    if (s_Finder == nullptr)
        return nullptr;
    const RuntimeShader* shader = s_Finder(name.c_str(), found);
    if (*found && !baked)
    {
        bool recorded = false;
        for (const auto& dependency : dependencies)
            recorded = recorded || dependency.second == name;
        if (!recorded)
            dependencies.emplace_back(name, name);
    }
    return shader;
}
} // namespace Tintforge
