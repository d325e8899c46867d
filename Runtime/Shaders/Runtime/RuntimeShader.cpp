/*
 * Prepares a shader's list of subshaders for use and answers questions about it. Copies of a
 * fallback's subshaders can be appended, unsupported ones are dropped, and render states are built
 * for the normal passes. PostLoad then picks the active subshader and one for each render path,
 * and reads queue and batching settings from the active one's tags. As PostLoad stores positions
 * in the list, it has to run after the steps that add or remove entries. Other shaders are reached
 * through replaceable finder callbacks.
 */
#include "Runtime/Shaders/Runtime/RuntimeShader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Runtime/StringUtility.h"
#include "Runtime/Shaders/Parser/ParserShader.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/PropertyLookup/ShaderPropertyLookup.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"

namespace Tintforge
{
namespace
{
ShaderFinder s_Finder = nullptr;
// The largest int, so no subshader is ruled out by its LOD until a limit is set.
int s_GlobalMaximumLOD = 2147483647;
ShaderDependencyFinder s_DependencyFinder = nullptr;
} // namespace

// Reads this namespace's own limit, which is separate from the global-namespace function of the
// same name; PostLoad calls this one.
int GetGlobalMaximumShaderLOD()
{
    return s_GlobalMaximumLOD;
}

void SetGlobalMaximumShaderLOD(int lod)
{
    s_GlobalMaximumLOD = lod;
}

// The subshaders are owned and deleted, while the default sheet is shared and only loses this
// shader's reference.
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
        // Copies are needed because each shader deletes its own subshaders. They go behind the
        // existing ones, so PostLoad, which scans from the front, prefers the shader's own.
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
    // Runs backwards so that an erase shifts only entries already visited.
    for (size_t i = subShaders.size(); i-- > 0;)
    {
        if (!subShaders[i]->RemoveUnsupportedPasses())
        {
            ORVEX_DELETE(subShaders[i], kMemShader);
            subShaders.erase(subShaders.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void ResolveDependencies(RuntimeShader& shader, ShaderDependencies& dependencies, bool baked,
                         ShaderErrors& errors)
{
    (void)errors;
    for (const auto& [name, shaderName] : shader.dependencies)
    {
        bool found = false;
        FindShaderDependency(shaderName, dependencies, baked, &found);
        if (!found)
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n",
                         GetCurrentShaderName().c_str(), name.c_str(), shaderName.c_str());
    }
    // Removal comes first so that no states are prepared for passes about to be deleted. A missing
    // dependency is only logged and does not stop either step.
    shader.RemoveUnsupportedSubShaders();
    shader.PrepareShaderPassStates();
}

void RuntimeShader::PrepareShaderPassStates()
{
    stateProperties.clear();
    for (SubShader* subShader : subShaders)
    {
        for (int i = 0; i < subShader->GetPassCount(); ++i)
        {
            Pass* pass = subShader->GetPass(i);
            if (pass->GetType() != kPassNormal)
                continue;
            pass->state.PrepareStateProperties(defaultProperties, stateProperties);
            // An empty cache gets its first states under key 0, built from the default properties
            // with no global sheet.
            if (pass->state.stateCache.empty())
                pass->state.EnsureRenderStates(0, defaultProperties, nullptr);
        }
    }
}

void RuntimeShader::PostLoad()
{
    lit = false;
    for (SubShader* subShader : subShaders)
    {
        // A statement of its own, so it runs for every subshader even once lit is true.
        subShader->ComputeInfo();
        lit = lit || subShader->hasLitPass;
    }
    const int limit = lod == -1 ? GetGlobalMaximumShaderLOD() : lod;
    activeSubShader = -1;
    for (int path = 0; path < 5; ++path)
    {
        renderPathSubShader[path] = -1;
        for (size_t i = 0; i < subShaders.size(); ++i)
        {
            const SubShader& subShader = *subShaders[i];
            if (subShader.GetPassCount() == 0 || subShader.lod > limit)
                continue;
            // Set before the path mask is tested, so the active subshader is the first with passes
            // and an allowed LOD, whichever paths it supports.
            if (activeSubShader == -1)
                activeSubShader = static_cast<int>(i);
            if ((subShader.pathMask & (1u << path)) != 0)
            {
                renderPathSubShader[path] = static_cast<int>(i);
                break;
            }
        }
        // Paths 2 to 4 are dropped when an earlier path uses a subshader nearer the front. If path
        // 0 chose 0 and path 2 chose 1, path 2 becomes -1; had both chosen 0, it would stay.
        if (path >= 2 && renderPathSubShader[path] != -1)
            for (int earlier = 0; earlier < path; ++earlier)
                if (renderPathSubShader[earlier] != -1 &&
                    renderPathSubShader[earlier] < renderPathSubShader[path])
                {
                    renderPathSubShader[path] = -1;
                    break;
                }
    }
    if (activeSubShader == -1)
        activeSubShader = 0;

    renderQueue = 2000;
    // Tags are read from the active subshader, so this must follow the choice above. An absent or
    // unreadable queue leaves 2000.
    const int32_t queue = FindTag(kShaderTagQueue, true);
    if (queue != -1)
    {
        const char* text = GetShaderTagName(queue);
        int value = 2000;
        if (ParseRenderQueue(text, value))
            renderQueue = value;
        else
        {
            EngineString message("Undefined Queue: '");
            message += text;
            message += "'";
            ErrorString(message.c_str());
        }
    }
    ignoreProjector = FindTag(kShaderTagIgnoreProjector, true) == kShaderTagTrue;
    batchingMode = kBatchingNormal;
    const int32_t batching = FindTag(GetShaderTagID("DisableBatching"), true);
    if (batching == kShaderTagTrue)
        batchingMode = kBatchingDisabled;
    else if (batching != -1 && batching == GetShaderTagID("LodFading"))
        batchingMode = kBatchingDisabledLodFading;
}

int32_t RuntimeShader::FindTag(int32_t tagID, bool activeOnly) const
{
    if (activeOnly)
    {
        const SubShader* active = GetActiveSubShader();
        if (active == nullptr)
            return -1;
        auto found = active->tags.find(tagID);
        return found != active->tags.end() ? found->second : -1;
    }
    for (const SubShader* subShader : subShaders)
    {
        auto found = subShader->tags.find(tagID);
        if (found != subShader->tags.end())
            return found->second;
    }
    return -1;
}

int RuntimeShader::GetRenderQueue(int subShaderIndex) const
{
    if (subShaderIndex < 0 || subShaderIndex >= static_cast<int>(subShaders.size()))
        return renderQueue;
    const int own = subShaders[static_cast<size_t>(subShaderIndex)]->renderQueue;
    // -1 marks a subshader without a queue of its own.
    return own == -1 ? renderQueue : own;
}

void RuntimeShader::EnsureRenderStates(uint32_t key, const ShaderPropertySheet* material,
                                       const ShaderPropertySheet* global)
{
    for (SubShader* subShader : subShaders)
        for (int i = 0; i < subShader->GetPassCount(); ++i)
            if (subShader->GetPass(i)->GetType() == kPassNormal)
                subShader->GetPass(i)->state.EnsureRenderStates(key, material, global);
}

// Accepts a queue name in upper or lower case, alone or followed by a number: "Transparent" gives
// 3000, "Geometry-1" gives 1999 and "Transparent+100" gives 3100. Without a match it returns false
// and leaves queue untouched.
bool ParseRenderQueue(const char* text, int& queue)
{
    struct Named
    {
        const char* name;
        int queue;
    };
    static const Named kQueues[] = {
        {"BACKGROUND", 1000},  {"GEOMETRY", 2000}, {"ALPHATEST", 2450},
        {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
    };
    EngineString upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    for (const Named& named : kQueues)
    {
        const size_t nameLength = std::strlen(named.name);
        if (upper.compare(0, nameLength, named.name) != 0 || upper.size() < nameLength)
            continue;
        if (upper.size() == nameLength)
        {
            queue = named.queue;
            return true;
        }
        const char* start = upper.c_str() + nameLength;
        char* end = nullptr;
        long offset = std::strtol(start, &end, 10);
        // strtol leaves end at start when it reads no number, so a name with other text behind it,
        // such as "GeometryX", is not taken as plain GEOMETRY.
        if (end == start)
            continue;
        // Out-of-range offsets are clamped so the sum stays an int.
        offset = std::clamp(offset, -1000000L, 1000000L);
        queue = named.queue + static_cast<int>(offset);
        return true;
    }
    return false;
}

// Returns the previous finder so that a caller can put it back.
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

// Once a dependency finder is set it answers alone, and the recorded list does not limit it.
// Otherwise a baked lookup goes ahead only for names already recorded, while an unbaked one
// records each name it finds, once. The result can be null with *found true, which ResolveFallback
// reports differently from a name not found.
const RuntimeShader* FindShaderDependency(const EngineString& name, ShaderDependencies& dependencies,
                                          bool baked, bool* found)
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
