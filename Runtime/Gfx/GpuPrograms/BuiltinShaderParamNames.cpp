/*
 * Maps builtin shader parameter names to indices and back. Going from index to name reads the
 * constant name table directly, at the group's base plus the index. Going from name to index
 * searches sorted tables on the heap, which BuildBuiltinShaderParamTables fills from the same name
 * table plus the aliases. Those tables are shared by the whole process and have no lock, so
 * building and destroying them must not overlap with lookups. FindBuiltinVectorParamSlot and
 * SetBuiltinMatrixSlot can also work before the tables are built.
 */
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

// The order is part of the contract: a parameter's index is its position minus the base of its
// group. For example, _World2Shadow stands at position 12 and the matrices start at 7, so its
// matrix index is 5. Inserting, removing or moving a name shifts the indices after it, and the
// base constants, the group counts and the numbers in the alias tables have to follow.
const char* const kBuiltinShaderParamNames[kBuiltinParamNameCount] = {
    "glstate_matrix_mvp",
    "glstate_matrix_modelview0",
    "_Object2World",
    "_World2Object",
    "glstate_matrix_transpose_modelview0",
    "glstate_matrix_invtrans_modelview0",
    "",
    "orvex_MatrixV",
    "glstate_matrix_projection",
    "orvex_MatrixVP",
    "_WorldToCamera",
    "_CameraToWorld",
    "_World2Shadow",
    "_World2Shadow1",
    "_World2Shadow2",
    "_World2Shadow3",
    "orvex_LightmapMatrix",
    "_Projector",
    "_ProjectorDistance",
    "_ProjectorClip",
    "_GUIClipTextureMatrix",
    "_LightMatrix0",
    "orvex_CameraProjection",
    "orvex_CameraInvProjection",
    "",
    "orvex_LightColor0",
    "orvex_LightColor1",
    "orvex_LightColor2",
    "orvex_LightColor3",
    "orvex_LightColor4",
    "orvex_LightColor5",
    "orvex_LightColor6",
    "orvex_LightColor7",
    "orvex_LightPosition0",
    "orvex_LightPosition1",
    "orvex_LightPosition2",
    "orvex_LightPosition3",
    "orvex_LightPosition4",
    "orvex_LightPosition5",
    "orvex_LightPosition6",
    "orvex_LightPosition7",
    "orvex_SpotDirection0",
    "orvex_SpotDirection1",
    "orvex_SpotDirection2",
    "orvex_SpotDirection3",
    "orvex_SpotDirection4",
    "orvex_SpotDirection5",
    "orvex_SpotDirection6",
    "orvex_SpotDirection7",
    "orvex_LightAtten0",
    "orvex_LightAtten1",
    "orvex_LightAtten2",
    "orvex_LightAtten3",
    "orvex_LightAtten4",
    "orvex_LightAtten5",
    "orvex_LightAtten6",
    "orvex_LightAtten7",
    "orvex_VertexLightParams",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "orvex_WorldTransformParams",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "orvex_OrthoParams",
    "_LightPositionRange",
    "orvex_Ambient",
    "orvex_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "orvex_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "orvex_ShadowSplitSpheres0",
    "orvex_ShadowSplitSpheres1",
    "orvex_ShadowSplitSpheres2",
    "orvex_ShadowSplitSpheres3",
    "orvex_ShadowSplitSqRadii",
    "orvex_ShadowCascadeScales",
    "orvex_ShadowFadeCenterAndType",
    "orvex_LODFade",
    "orvex_LightmapST",
    "orvex_DynamicLightmapST",
    "orvex_SHAr",
    "orvex_SHAg",
    "orvex_SHAb",
    "orvex_SHBr",
    "orvex_SHBg",
    "orvex_SHBb",
    "orvex_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "orvex_DeltaTime",
    "orvex_4LightPosX0",
    "orvex_4LightPosY0",
    "orvex_4LightPosZ0",
    "orvex_4LightAtten0",
    "orvex_FogStart",
    "orvex_FogEnd",
    "orvex_FogDensity",
    "orvex_FogColor",
    "orvex_FogParams",
    "orvex_ColorSpaceGrey",
    "orvex_ColorSpaceDouble",
    "orvex_ColorSpaceLuminance",
    "orvex_NPOTScale",
    "orvex_CameraWorldClipPlanes0",
    "orvex_CameraWorldClipPlanes1",
    "orvex_CameraWorldClipPlanes2",
    "orvex_CameraWorldClipPlanes3",
    "orvex_CameraWorldClipPlanes4",
    "orvex_CameraWorldClipPlanes5",
    "orvex_AmbientSky",
    "orvex_AmbientEquator",
    "orvex_AmbientGround",
    "orvex_ColorSpaceDielectricSpec",
    "_PlanarReflection0",
    "_PlanarReflection1",
    "_PlanarReflection2",
    "_PlanarReflectionTangent0",
    "_PlanarReflectionTangent1",
    "_PlanarReflectionTangent2",
    "_PlanarReflectionBiTangent0",
    "_PlanarReflectionBiTangent1",
    "_PlanarReflectionBiTangent2",
    "orvex_SpecCube0_HDR",
    "orvex_SpecCube0_BoxMax",
    "orvex_SpecCube0_BoxMin",
    "orvex_SpecCube0_ProbePosition",
    "orvex_SpecCube1_HDR",
    "orvex_SpecCube1_BoxMax",
    "orvex_SpecCube1_BoxMin",
    "orvex_SpecCube1_ProbePosition",
    "orvex_BillboardNormal",
    "orvex_BillboardTangent",
    "orvex_BillboardCameraParams",
    "",
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "orvex_Lightmap",
    "orvex_LightmapInd",
    "orvex_DynamicLightmap",
    "orvex_DynamicDirectionality",
    "orvex_DynamicNormal",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "orvex_RandomRotation16",
    "orvex_NHxRoughness",
    "orvex_SpecCube0",
    "orvex_SpecCube1",
    "_PlanarReflectionTex0",
    "_PlanarReflectionTex1",
    "_PlanarReflectionTex2",
};

namespace
{
// The name is a borrowed pointer to a string constant, so copying or sorting pairs moves no text
// and nothing has to be freed. The index counts from the start of the group, not of the whole name
// table.
struct NameIndexPair
{
    const char* name;
    int index;
};
using NamePairs = dynamic_array<NameIndexPair>;

// One table per group, so the same index number can occur in several of them without conflict.
struct BuiltinShaderParamTables
{
    NamePairs perObjectMatrices{kMemShader};
    NamePairs vectors{kMemShader};
    NamePairs matrices{kMemShader};
    NamePairs textures{kMemShader};
};

// Null until the tables are built and again after they are destroyed; the lookups test it to tell
// whether they can search.
BuiltinShaderParamTables* s_Tables = nullptr;

struct Alias
{
    const char* name;
    int index;
};

// Second names for the first four lights. Each index is the start of a run of eight entries plus
// the light number: colours start at 0, positions at 8, spot directions at 16 and attenuations at
// 24. So glstate_light2_position is 8 + 2 = 10, the index of orvex_LightPosition2.
const Alias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},        {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24},   {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
};

// The name without a number and the one ending in 0 both mean the first shadow matrix, index 5,
// which is _World2Shadow in the name table. The others follow in order up to 8, _World2Shadow3.
const Alias kMatrixAliases[] = {
    {"orvex_World2Shadow", 5},  {"orvex_World2Shadow0", 5}, {"orvex_World2Shadow1", 6},
    {"orvex_World2Shadow2", 7}, {"orvex_World2Shadow3", 8},
};

// Adds the group's own names with their positions, then the aliases with the indices they stand
// for, and sorts the result. An alias therefore gives the same index as the name it replaces.
void Fill(NamePairs& pairs, int base, int count, const Alias* aliases, size_t aliasCount)
{
    pairs.reserve(static_cast<size_t>(count) + aliasCount);
    for (int i = 0; i < count; ++i)
        pairs.push_back(NameIndexPair{kBuiltinShaderParamNames[base + i], i});
    for (size_t i = 0; i < aliasCount; ++i)
        pairs.push_back(NameIndexPair{aliases[i].name, aliases[i].index});
    // Sorting changes the positions in the table, which is why each pair carries its index with
    // it.
    std::sort(pairs.begin(), pairs.end(),
              [](const NameIndexPair& a, const NameIndexPair& b) { return std::strcmp(a.name, b.name) < 0; });
}

// On a miss, *index is left untouched; SetBuiltinMatrixSlot relies on this. A null index pointer
// turns the search into a plain test for presence.
bool Find(const NamePairs* pairs, const char* name, int* index)
{
    if (pairs == nullptr || name == nullptr)
        return false;
    // A plain walk in sorted order: the tables are small and searched only
    // when a name is first registered.
    for (const NameIndexPair& pair : *pairs)
    {
        if (std::strcmp(pair.name, name) == 0)
        {
            if (index != nullptr)
                *index = pair.index;
            return true;
        }
    }
    return false;
}
} // namespace

// Must run before the GetBuiltin...ParamIndex lookups can find anything. The early return keeps a
// second call from leaking the first set of tables.
void BuildBuiltinShaderParamTables()
{
    if (s_Tables != nullptr)
        return;
    s_Tables = ORVEX_NEW(BuiltinShaderParamTables, kMemShader)();
    // The per-object matrices and the textures have no aliases, hence the null list with count 0.
    Fill(s_Tables->perObjectMatrices, kBuiltinPerObjectMatrixNameBase, kBuiltinPerObjectMatrixCount, nullptr,
         0);
    Fill(s_Tables->vectors, kBuiltinVectorNameBase, kBuiltinVectorParamCount, kVectorAliases,
         std::size(kVectorAliases));
    Fill(s_Tables->matrices, kBuiltinMatrixNameBase, kBuiltinMatrixParamCount, kMatrixAliases,
         std::size(kMatrixAliases));
    Fill(s_Tables->textures, kBuiltinTexNameBase, kBuiltinTexParamCount, nullptr, 0);
}

void DestroyBuiltinShaderParamTables()
{
    if (s_Tables == nullptr)
        return;
    ORVEX_DELETE(s_Tables, kMemShader);
    // With the pointer null again, later lookups answer false and a later build creates new
    // tables.
    s_Tables = nullptr;
}

// The null test comes first, so no member address is formed from a null table pointer. The matrix
// and texture lookups work the same way.
bool GetBuiltinVectorParamIndex(const char* name, int* index)
{
    return s_Tables != nullptr && Find(&s_Tables->vectors, name, index);
}

bool GetBuiltinMatrixParamIndex(const char* name, int* index)
{
    return s_Tables != nullptr && Find(&s_Tables->matrices, name, index);
}

bool GetBuiltinTexParamIndex(const char* name, int* index)
{
    return s_Tables != nullptr && Find(&s_Tables->textures, name, index);
}

// Compares with the group's own names only, so orvex_LightColor1 gives 1, while its alias
// glstate_light1_diffuse gives -1 here but 1 from GetBuiltinVectorParamIndex. The name must not be
// null, since it goes straight to strcmp.
int FindBuiltinVectorParamSlot(const char* name)
{
    for (int i = 0; i < kBuiltinVectorParamCount; ++i)
    {
        const char* entry = GetBuiltinVectorParamName(i);
        if (entry != nullptr && std::strcmp(entry, name) == 0)
            return i;
    }
    return -1;
}

const char* GetBuiltinVectorParamName(int index)
{
    // No range check: the index must lie from 0 to kBuiltinVectorParamCount - 1, and index 10
    // reads position 35. The three queries below follow the same rule with their own base and
    // count.
    return kBuiltinShaderParamNames[kBuiltinVectorNameBase + index];
}

const char* GetBuiltinMatrixParamName(int index)
{
    return kBuiltinShaderParamNames[kBuiltinMatrixNameBase + index];
}

const char* GetBuiltinTexParamName(int index)
{
    return kBuiltinShaderParamNames[kBuiltinTexNameBase + index];
}

const char* GetBuiltinPerObjectMatrixParamName(int index)
{
    return kBuiltinShaderParamNames[kBuiltinPerObjectMatrixNameBase + index];
}

// Searches the sorted table when it exists and otherwise the name table itself. Both ways accept
// the same names, because this group has no aliases.
bool SetBuiltinMatrixSlot(BuiltinMatrixSlot slots[kBuiltinPerObjectMatrixCount], const char* name, int index,
                          int16_t rowCount, int16_t columnCount, int constantBufferInfo)
{
    // Stays -1 when neither search finds the name, which is how a miss is recognised below.
    int slot = -1;
    if (s_Tables != nullptr)
        Find(&s_Tables->perObjectMatrices, name, &slot);
    else if (name != nullptr)
    {
        for (int i = 0; i < kBuiltinPerObjectMatrixCount; ++i)
            if (std::strcmp(kBuiltinShaderParamNames[kBuiltinPerObjectMatrixNameBase + i], name) == 0)
                slot = i;
    }
    if (slot < 0)
        return false;
    // The slot is the matrix's position in its group, whereas index is the caller's value and is
    // only stored: _Object2World always fills slots[2]. A second call for the same name replaces
    // the earlier record.
    slots[slot] = BuiltinMatrixSlot{index, rowCount, columnCount, constantBufferInfo};
    return true;
}
