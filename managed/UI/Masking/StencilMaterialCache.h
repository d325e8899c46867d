#pragma once

// The stencil-modified copies of UI materials, shared and counted: every
// holder of a base material with the same stencil settings holds one copy,
// destroyed when the last holder gives it back. The settings are written as
// integer properties of the UI shader's stencil state (names below), so a
// base material whose shader lacks one is used unchanged, with a warning.
//
// Main thread only; the entry list is a shared static.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/UI/UIObjectPool.h"

namespace OrvexEngine
{
// What a passing pixel writes to the stencil buffer.
enum UIStencilOperation : int32_t
{
    kStencilKeep = 0,
    kStencilZero = 1,
    kStencilReplace = 2,
    kStencilIncrementSaturate = 3,
    kStencilDecrementSaturate = 4,
    kStencilInvert = 5,
    kStencilIncrementWrap = 6,
    kStencilDecrementWrap = 7,
};

enum UIStencilCompare : int32_t
{
    kCompareDisabled = 0,
    kCompareNever = 1,
    kCompareLess = 2,
    kCompareEqual = 3,
    kCompareLessEqual = 4,
    kCompareGreater = 5,
    kCompareNotEqual = 6,
    kCompareGreaterEqual = 7,
    kCompareAlways = 8,
};

// Colour write mask bits: 8 red, 4 green, 2 blue, 1 alpha.
constexpr int32_t kColorWriteAll = 15;
constexpr int32_t kColorWriteNone = 0;

// The UI shader's stencil state, as material properties, and its alpha clip.
namespace UIStencilProperty
{
constexpr const char* kReference = "_StencilRef";
constexpr const char* kOperation = "_StencilPass";
constexpr const char* kCompare = "_StencilCompare";
constexpr const char* kReadMask = "_StencilReadMask";
constexpr const char* kWriteMask = "_StencilWriteMask";
constexpr const char* kColorMask = "_ColorWriteMask";
constexpr const char* kAlphaClip = "_AlphaClip";
constexpr const char* kAlphaClipKeyword = "UI_ALPHA_CLIP";
} // namespace UIStencilProperty

class StencilMaterialEntry final : public zembla::Object
{
    ZEMBLA_CLASS(StencilMaterialEntry, zembla::Object)
public:
    zembla::Ref<Material> baseMaterial;
    zembla::Ref<Material> customMaterial;
    int32_t useCount;
    int32_t stencilReference;
    int32_t passOperation;
    int32_t compareFunction;
    int32_t readMask;
    int32_t writeMask;
    bool alphaClip;
    int32_t colorMask;
};

class StencilMaterialCache final : public zembla::Object
{
    ZEMBLA_CLASS(StencilMaterialCache, zembla::Object)
public:
    using EntryList = ManagedList<StencilMaterialEntry>;

    // Read and write masks 255.
    static zembla::Ref<Material> AddStencilMaterial(zembla::Ref<Material> baseMaterial,
                                                    int32_t stencilReference, int32_t operation,
                                                    int32_t compareFunction, int32_t colorMask);
    // The base material itself when the settings change nothing (reference
    // 0 or less with every colour written), when it is gone, or when its
    // shader lacks a stencil property; otherwise the shared copy, held once
    // more.
    static zembla::Ref<Material> AddStencilMaterial(zembla::Ref<Material> baseMaterial,
                                                    int32_t stencilReference, int32_t operation,
                                                    int32_t compareFunction, int32_t colorMask,
                                                    int32_t readMask, int32_t writeMask);
    // Gives back one hold; the last one destroys the copy. A material the
    // cache does not hold, or none, is ignored.
    static void RemoveStencilMaterial(zembla::Ref<Material> customMaterial);

    static EntryList* Entries();
    static zembla::Ref<EntryList> s_List;
};
} // namespace OrvexEngine
