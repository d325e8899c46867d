/*
 * Resolves shader names to shader objects, including names that built-in shaders no longer carry.
 * The stored data is a map from shader to name; lookups use a second map from name to shader,
 * which is derived from the first and never stored. It is rebuilt after a read and after
 * AddShader, and code that changes the stored map through GetShaders must rebuild it itself.
 * FindShader tries the registered names first and turns to the rename table only when that finds
 * nothing. The transfer overrides all lead to one template, so the stored layout is defined in a
 * single place.
 */
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"

#include <cstring>

#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
// Hidden and not saved: the engine's own objects.
constexpr int kHiddenShaderFlags = 61;

// One row of the rename table. Both strings are literals, so the pointers handed out stay valid
// for the whole run.
struct RenamedShader
{
    const char* oldName;
    const char* newName;
};

// Old built-in shader names and the names those shaders have now, searched
// in order.
const RenamedShader kRenamedShaders[] = {
    {"Diffuse", "Legacy Shaders/Diffuse"},
    {"Bumped Specular", "Legacy Shaders/Bumped Specular"},
    {"Bumped Diffuse", "Legacy Shaders/Bumped Diffuse"},
    {"VertexLit", "Legacy Shaders/VertexLit"},
    {"Parallax Specular", "Legacy Shaders/Parallax Specular"},
    {"Parallax Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"Specular", "Legacy Shaders/Specular"},
    {"Diffuse Detail", "Legacy Shaders/Diffuse Detail"},
    {"Decal", "Legacy Shaders/Decal"},
    {"Reflective/Bumped Diffuse", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/VertexLit", "Legacy Shaders/Reflective/VertexLit"},
    {"Reflective/Parallax Specular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Reflective/Parallax Diffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"Reflective/Specular", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Diffuse", "Legacy Shaders/Reflective/Diffuse"},
    {"Reflective/Bumped VertexLit", "Legacy Shaders/Reflective/Bumped VertexLit"},
    {"Reflective/Bumped Specular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"Reflective/Bumped Unlit", "Legacy Shaders/Reflective/Bumped Unlit"},
    {"Self-Illumin/Bumped Diffuse", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/Parallax Specular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {"Self-Illumin/Parallax Diffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"Self-Illumin/Specular", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Diffuse", "Legacy Shaders/Self-Illumin/Diffuse"},
    {"Self-Illumin/Bumped Specular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"Self-Illumin/VertexLit", "Legacy Shaders/Self-Illumin/VertexLit"},
    {"Transparent/Bumped Diffuse", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Transparent/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Transparent/Parallax Specular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Transparent/Parallax Diffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"Transparent/Specular", "Legacy Shaders/Transparent/Specular"},
    {"Transparent/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Transparent/Bumped Specular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"Transparent/Cutout/VertexLit", "Legacy Shaders/Transparent/Cutout/VertexLit"},
    {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
    {"Transparent/Cutout/Specular", "Legacy Shaders/Transparent/Cutout/Specular"},
    {"Transparent/Cutout/Diffuse", "Legacy Shaders/Transparent/Cutout/Diffuse"},
    {"Transparent/Cutout/Bumped Specular", "Legacy Shaders/Transparent/Cutout/Bumped Specular"},
    {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
// Adding or removing a row stops the build until this number is changed to match.
static_assert(sizeof(kRenamedShaders) / sizeof(kRenamedShaders[0]) == 78);

// Hands over RegisterClass as the class's only callback; the other three slots stay empty.
void InstallScriptMapper(void*)
{
    InstallPlayerClassCallbacks(ScriptMapper::kClassID, &ScriptMapper::RegisterClass, nullptr, nullptr,
                                nullptr);
}

// Constructed during static initialisation, which is how InstallScriptMapper gets known without a
// direct call. There is no cleanup function.
InitAndCleanupRegistration s_ScriptMapperRegistration(&InstallScriptMapper, nullptr, 0);
} // namespace

// Compares whole strings, so the leading space in some rows counts: " Glossy" gives "Legacy
// Shaders/Specular", while "Glossy" gives null. The argument must not be null, because strcmp
// reads it. A linear search is enough here, as FindShader comes this way only after a failed
// lookup.
const char* FindRenamedBuiltinShaderName(const char* oldName)
{
    for (const RenamedShader& row : kRenamedShaders)
    {
        if (std::strcmp(row.oldName, oldName) == 0)
            return row.newName;
    }
    return nullptr;
}

int GetRenamedBuiltinShaderCount()
{
    return static_cast<int>(sizeof(kRenamedShaders) / sizeof(kRenamedShaders[0]));
}

// Builds the whole index anew from m_ObjectToName, so a name that a shader no longer has
// disappears as well. If shaders with IDs 10 and 20 are both called "A", the entries of "A" come
// out as 10, then 20, an order FindShaderByName depends on.
void NameToObjectMap::RebuildNameIndex()
{
    // Without this, each rebuild would add a second entry for every shader, since a multimap
    // accepts duplicates.
    m_NameIndex.clear();
    // Ordered by instance ID; a multimap keeps equal keys in insertion order.
    for (const auto& [shader, name] : m_ObjectToName)
        m_NameIndex.emplace(name, shader);
}

// Only the shader-to-name map is stored. The index can be worked out from it and would be
// redundant in the data.
template <class TransferFunction> void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    // Lookups see just the index, so shaders that were read stay unfindable until it is rebuilt.
    if constexpr (TransferFunction::kIsReading)
        RebuildNameIndex();
}

// The preload flag has to start with a defined value, because Transfer tests it before reading it.
ScriptMapper::ScriptMapper(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_PreloadShaders(false)
{
}

ScriptMapper::~ScriptMapper() = default;

// Without the skip flag the list is transferred whatever the preload flag says. With it, the list
// takes part only if m_PreloadShaders is already true.
template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    // Readers test the value held before m_PreloadShaders is read.
    if ((transfer.GetFlags() & kTransferSkipShaderList) == 0 || m_PreloadShaders)
        transfer.Transfer(m_Shaders, "m_Shaders");
    // The flag comes after the list in the stored data, so swapping the two transfers would change
    // the format.
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

// This and the five overrides below only pick the template instance for their transfer type; a
// change to the stored fields belongs in Transfer.
void ScriptMapper::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void ScriptMapper::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
void ScriptMapper::TransferRemap(PPtrRemap& transfer)
{
    Transfer(transfer);
}
void ScriptMapper::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void ScriptMapper::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void ScriptMapper::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}

// A later shader replaces the result only if it is not hidden, while the first resolved one is
// taken either way. With a visible shader 10 and a hidden 20 the result is 10; with both visible
// it is 20; with both hidden it is 10.
Shader* ScriptMapper::FindShaderByName(std::string_view name)
{
    // One search for the first entry of the name; the others follow it.
    const NameToObjectMap::NameIndex& index = m_Shaders.m_NameIndex;
    Shader* result = nullptr;
    // ShaderNameLess is transparent, so the search compares the view directly and needs no
    // temporary EngineString. Equal names are neighbours, so the loop can stop at the first
    // different one.
    for (auto it = index.lower_bound(name); it != index.end() && std::string_view(it->first) == name; ++it)
    {
        Shader* shader = it->second;
        // A reference may resolve to no object; such an entry must not become the first result.
        if (shader == nullptr)
            continue;
        // Hidden means that all bits of 61 (32 + 16 + 8 + 4 + 1) are set. Flags of 60 lack the
        // lowest bit and count as visible.
        if (result == nullptr || (shader->GetHideFlags() & kHiddenShaderFlags) != kHiddenShaderFlags)
            result = shader;
    }
    return result;
}

Shader* ScriptMapper::FindShader(const char* name)
{
    // Neither a string_view nor strcmp may be given a null pointer.
    if (name == nullptr)
        return nullptr;
    // The exact name goes first, so a registered shader called "Diffuse" wins over the built-in
    // one that used to have that name.
    if (Shader* shader = FindShaderByName(name))
        return shader;
    // For "Diffuse" with no such shader registered, this searches for "Legacy Shaders/Diffuse".
    // The rename is applied once; the new name is not looked up in the table again.
    const char* renamed = FindRenamedBuiltinShaderName(name);
    return renamed != nullptr ? FindShaderByName(renamed) : nullptr;
}

// The map has one entry per shader, so a second call for the same shader replaces its name. Two
// shaders may share a name; FindShaderByName then chooses between them.
void ScriptMapper::AddShader(Shader& shader, const char* name)
{
    m_Shaders.m_ObjectToName[PPtr<Shader>(&shader)] = EngineString(name);
    // Each call rebuilds the index for all shaders, so adding many one at a time costs a full
    // rebuild every time.
    m_Shaders.RebuildNameIndex();
}

// The base class goes first, as the second call refers to it by its class ID.
void ScriptMapper::RegisterClass()
{
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "ScriptMapper", sizeof(ScriptMapper),
                        &ProduceObjectOfClass<ScriptMapper>, false);
}

ScriptMapper* GetScriptMapperPtr()
{
    return static_cast<ScriptMapper*>(GetGameManagerPtrFromSlot(kScriptMapperSlot));
}

// Dereferences the slot without a check, so call it only once a script mapper is loaded. Use
// GetScriptMapperPtr where that is uncertain.
ScriptMapper& GetScriptMapper()
{
    return *GetScriptMapperPtr();
}
