// The globals around shader objects: the error and clear shaders, the default
// runtime, the lists of shaders that failed while drawing and their
// end-of-frame processing, and the search for shaders named by other shaders.
#include <cstring>

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/GarbageCollection/GenericSlowGarbageCollector.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/PropertyLookup/ShaderPropertyLookup.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Files/BuiltinResources/ShaderRuntimeHooks.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/CGProgram.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
// One pointer shared by the error shader and the shaders that have fallen back to it, so code that
// changes or frees a shader's runtime has to compare against this first. It stays null until
// GetErrorShader finds an error shader that has a runtime.
Tintforge::RuntimeShader* s_DefaultRuntime = nullptr;
PPtr<Shader> s_ErrorShader;
PPtr<Shader> s_ClearShader;
// Both lists hold instance IDs instead of pointers. An entry is resolved again when the lists are
// processed, and one that no longer leads to a shader is skipped.
dynamic_array<int32_t>* s_ErrorList = nullptr;
dynamic_array<int32_t>* s_RecheckList = nullptr;

dynamic_array<int32_t>& ErrorList()
{
    if (s_ErrorList == nullptr)
        s_ErrorList = ORVEX_NEW(dynamic_array<int32_t>, kMemShader)(kMemShader);
    return *s_ErrorList;
}

dynamic_array<int32_t>& RecheckList()
{
    if (s_RecheckList == nullptr)
        s_RecheckList = ORVEX_NEW(dynamic_array<int32_t>, kMemShader)(kMemShader);
    return *s_RecheckList;
}

// Grows the capacity 1, 2, 4, 8 and so on. The fifth append finds size and capacity both 4 and
// reserves 8 before it pushes.
void AppendDoubling(dynamic_array<int32_t>& list, int32_t instanceID)
{
    if (list.size() == list.capacity())
        list.reserve(list.capacity() == 0 ? 1 : list.capacity() * 2);
    list.push_back(instanceID);
}

// Swapping with an empty temporary hands the storage to that temporary, which frees it at the end
// of the statement. The list object itself survives, so references given out by GetShaderErrorList
// and GetShaderRecheckList still refer to a live, now empty list.
void FreeList(dynamic_array<int32_t>*& list)
{
    if (list != nullptr)
        dynamic_array<int32_t>(kMemShader).swap(*list);
}

void FreeShaderLists(void*)
{
    if (s_ErrorList != nullptr)
        ORVEX_DELETE(s_ErrorList, kMemShader);
    if (s_RecheckList != nullptr)
        ORVEX_DELETE(s_RecheckList, kMemShader);
    // With the pointers null again, a later ErrorList or RecheckList call creates a new list
    // instead of returning a deleted one.
    s_ErrorList = nullptr;
    s_RecheckList = nullptr;
}

// Called for its side effects: the error shader is remembered and its runtime becomes the default
// runtime. The returned shader is not needed.
void LoadErrorShader()
{
    Shader::GetErrorShader();
}

// What a pass whose variants all fail draws with: the first pass of the error
// shader's active subshader.
Tintforge::Pass* ErrorShaderPass()
{
    Shader* shader = Shader::GetErrorShader();
    Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return nullptr;
    Tintforge::SubShader* subShader = runtime->GetActiveSubShader();
    return subShader != nullptr && subShader->GetPassCount() > 0 ? subShader->GetPass(0) : nullptr;
}

// A shader whose pass failed: its unsupported variants are re-checked at the
// end of the frame when retries happened, else it takes the error shader.
void QueueShaderForRepair(void* shader, bool unsupportedVariants)
{
    // The shader arrives as a void pointer, so it must have been a Shader pointer when it was
    // converted; a pointer to one of its base classes would not cast back correctly.
    if (unsupportedVariants)
        QueueShaderForSupportRecheck(static_cast<Shader*>(shader));
    else
        QueueShaderForErrorShader(static_cast<Shader*>(shader));
}

void MarkMaterialReferences(Object& object, GenericSlowGarbageCollector& collector)
{
    static_cast<const Material&>(object).MarkReferencedObjects(collector);
}

void InstallShaderClasses(void*)
{
    InstallPlayerClassCallbacks(Shader::kClassID, &Shader::RegisterClass, nullptr, nullptr, nullptr);
    // Installed with the shader, which every program that reads shader data links.
    InstallPlayerClassCallbacks(CGProgram::kClassID, &CGProgram::RegisterClass, nullptr, nullptr, nullptr);
    InstallPlayerClassCallbacks(Material::kClassID, &Material::RegisterClass, nullptr, nullptr,
                                &Material::CleanupClass);
    SetClassReferenceWalker(Material::kClassID, &MarkMaterialReferences);
    ShaderRuntimeHooks& hooks = GetShaderRuntimeHooks();
    hooks.initializeShaderParserState = &InitShaderGlobals;
    hooks.loadBuiltinErrorShader = &LoadErrorShader;
    hooks.releaseBuiltinErrorShader = &CleanupShaderGlobals;
    // What runs through this hook is the work on the re-check and error lists, which changes the
    // runtimes of shaders.
    hooks.processPendingShaderDeletions = &ProcessPendingShaderChanges;
    Tintforge::PassApplyServices& services = Tintforge::GetPassApplyServices();
    services.errorShaderPass = &ErrorShaderPass;
    services.queueShaderForRepair = &QueueShaderForRepair;
}

InitAndCleanupRegistration s_ShaderRegistration(&InstallShaderClasses, &FreeShaderLists, 0);

Shader* Resolve(int32_t instanceID)
{
    // ID 0 stands for no shader. The queue functions store it for a null shader, and it comes back
    // as null here.
    return instanceID != 0 ? static_cast<Shader*>(PPtr<Shader>(instanceID)) : nullptr;
}
} // namespace

Tintforge::RuntimeShader* GetDefaultShaderRuntime()
{
    return s_DefaultRuntime;
}

Shader* Shader::GetErrorShader()
{
    // The builtin resource lookup below runs just when the remembered reference no longer gives a
    // shader.
    if (Shader* shader = Resolve(s_ErrorShader.GetInstanceID()))
        return shader;
    Object* resource = GetBuiltinResourceManager().GetResource(kClassID, "Internal-ErrorShader.shader");
    if (resource == nullptr)
        return nullptr;
    Shader* shader = static_cast<Shader*>(resource);
    s_ErrorShader = PPtr<Shader>(shader);
    // The default runtime is borrowed from the error shader, not built separately. An error shader
    // without a runtime leaves the current value as it is.
    if (shader->m_RuntimeShader != nullptr)
        s_DefaultRuntime = shader->m_RuntimeShader;
    return shader;
}

Shader* Shader::GetClearShader()
{
    if (Shader* shader = Resolve(s_ClearShader.GetInstanceID()))
        return shader;
    Object* resource = GetBuiltinResourceManager().GetResource(kClassID, "Internal-Clear.shader");
    if (resource == nullptr)
        return nullptr;
    s_ClearShader = PPtr<Shader>(static_cast<Shader*>(resource));
    return static_cast<Shader*>(resource);
}

void ReleaseDefaultShaderRuntime()
{
    if (s_DefaultRuntime == nullptr)
        return;
    // Every shader drawing with the default runtime lets go of it, not only the
    // error shader: a shader destroyed later must not free it a second time.
    if (InstanceIDMap* map = GetInstanceIDMap())
    {
        map->ForEach(
            [](int32_t, Object* object)
            {
                // The map holds objects of many classes, so the class ID has to match before the
                // cast.
                if (object != nullptr && object->GetClassID() == Shader::kClassID)
                {
                    Shader& shader = static_cast<Shader&>(*object);
                    if (shader.m_RuntimeShader == s_DefaultRuntime)
                    {
                        shader.m_RuntimeShader = nullptr;
                        // The remembered pass belongs to the runtime that is about to be deleted,
                        // so it is dropped together with it.
                        shader.m_ShadowCasterPass = nullptr;
                        shader.m_ShadowCasterPassIndex = 0;
                    }
                }
            });
    }
    ORVEX_DELETE(s_DefaultRuntime, kMemShader);
    s_DefaultRuntime = nullptr;
}

void CleanupShaderGlobals()
{
    // The references are reset as well as the runtime. GetErrorShader returns early for a
    // remembered shader and would then not set a default runtime again.
    ReleaseDefaultShaderRuntime();
    s_ErrorShader = PPtr<Shader>();
    s_ClearShader = PPtr<Shader>();
    ResetShaderGlobals();
}

void QueueShaderForErrorShader(Shader* shader)
{
    // A null shader is queued as ID 0, which the processing skips.
    AppendDoubling(ErrorList(), shader != nullptr ? shader->GetInstanceID() : 0);
}

void QueueShaderForSupportRecheck(Shader* shader)
{
    AppendDoubling(RecheckList(), shader != nullptr ? shader->GetInstanceID() : 0);
}

const dynamic_array<int32_t>& GetShaderErrorList()
{
    return ErrorList();
}

const dynamic_array<int32_t>& GetShaderRecheckList()
{
    return RecheckList();
}

// The re-check list goes first, so a shader that loses its last subshader there is moved to the
// default runtime in the same call.
void ProcessPendingShaderChanges()
{
    if ((s_ErrorList == nullptr || s_ErrorList->empty()) &&
        (s_RecheckList == nullptr || s_RecheckList->empty()))
        return;
    if (s_RecheckList != nullptr)
    {
        // Entries may be added to the error list below; the re-check list is
        // not touched while it is walked.
        for (size_t i = 0; i < s_RecheckList->size(); ++i)
        {
            Shader* shader = Resolve((*s_RecheckList)[i]);
            // The default runtime is shared, so removing subshaders from it would change every
            // shader that draws with it.
            if (shader == nullptr || shader->m_RuntimeShader == nullptr ||
                shader->m_RuntimeShader == GetDefaultShaderRuntime())
                continue;
            shader->m_RuntimeShader->RemoveUnsupportedSubShaders();
            // The remembered pass may have belonged to a subshader that was just removed, so it is
            // searched for again and its index is updated through the reference. A shader that had
            // no such pass is not given one here.
            if (shader->m_ShadowCasterPass != nullptr)
                shader->m_ShadowCasterPass =
                    FindShaderWideShadowCasterPass(shader->m_RuntimeShader, shader->m_ShadowCasterPassIndex);
            if (shader->m_RuntimeShader->subShaders.empty())
                AppendDoubling(ErrorList(), shader->GetInstanceID());
        }
        FreeList(s_RecheckList);
    }
    // Tested here and not before the first loop, because that loop can create the list.
    if (s_ErrorList != nullptr)
    {
        for (size_t i = 0; i < s_ErrorList->size(); ++i)
        {
            Shader* shader = Resolve((*s_ErrorList)[i]);
            // Skips shaders already on the default runtime, such as one that appears twice in the
            // list and was switched by its first entry. If no default runtime exists, a shader
            // without a runtime compares equal too and is skipped.
            if (shader == nullptr || shader->m_RuntimeShader == GetDefaultShaderRuntime())
                continue;
            shader->SwitchToDefaultRuntime();
        }
        FreeList(s_ErrorList);
    }
}

Shader* FindShaderDependency(const char* name, dynamic_array<PPtr<Shader>>& dependencies, bool baked)
{
    // Finding may parse other shaders, which sets the name being parsed.
    EngineString outerName = GetCurrentShaderName();
    Shader* result = nullptr;
    if (baked)
    {
        // Null when the builtin shader has no other name; the comparison below tests for that.
        const char* renamed = FindRenamedBuiltinShaderName(name);
        const size_t length = std::strlen(name);
        for (const PPtr<Shader>& dependency : dependencies)
        {
            Shader* shader = dependency;
            if (shader == nullptr)
                continue;
            // A shader's name comes from its text, so it has to be parsed before its name can be
            // compared.
            shader->EnsureParsed();
            const EngineString& parsedName = shader->GetShaderNameString();
            // The lengths must match as well as the bytes, so "Bench/A" does not match "Bench/AB".
            // The first match in dependency order wins.
            if ((parsedName.size() == length && std::memcmp(parsedName.c_str(), name, length) == 0) ||
                (renamed != nullptr && parsedName == renamed))
            {
                result = shader;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapperPtr())
        result = mapper->FindShader(name);
    // Restored before the null check, so the caller's parse gets its own name back whether or not
    // a shader was found.
    GetCurrentShaderName() = outerName;

    if (result == nullptr)
        return nullptr;
    result->EnsureParsed();
    // A baked list is only searched. Otherwise the result is recorded once, compared by instance
    // ID, so asking twice for the same shader adds one entry.
    if (!baked)
    {
        bool recorded = false;
        for (const PPtr<Shader>& dependency : dependencies)
            recorded = recorded || dependency.GetInstanceID() == result->GetInstanceID();
        if (!recorded)
            dependencies.push_back(PPtr<Shader>(result));
    }
    return result;
}
