#pragma once

// TextKitShaderIds: the shader properties, keywords and tags of the kit's
// distance-field materials, and the calculations that read them: the scale
// ratios that keep outline, glow and shadow inside the glyph quads, the
// padding by which every quad grows so that these effects are not cut off,
// and whether a material clips against a rectangle. The names become ids
// once per process. Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Material.h"

#include <cstdint>

namespace text_kit
{
class TextKitShaderIds : public zembla::Object
{
    ZEMBLA_CLASS(TextKitShaderIds, zembla::Object)
public:
    // Registers every property name once and sets the keyword and tag texts
    // (nothing when already done). Every operation below calls it first.
    static void RegisterPropertyIds();
    // Writes the face, glow and shadow ratios into the material.
    static void RecomputeScaleRatios(zembla::Ref<OrvexEngine::Material> material, bool isBold);
    // The padding of a glyph quad, in atlas pixels: 0 for a null material,
    // the bare extra padding (4 or 0) without a spread property.
    static float ComputePadding(zembla::Ref<OrvexEngine::Material> material, bool enableExtraPadding,
                                bool isBold);
    // The same over several materials (a null or empty array gives 0).
    static float ComputePadding(zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::Material>>> materials,
                                bool enableExtraPadding, bool isBold);
    // Whether the material clips: it has the clip rectangle and a mask keyword.
    static bool UsesMasking(zembla::Ref<OrvexEngine::Material> material);
    // The soft or hard mask keyword on (or neither), the other two off.
    static void SetMaskKeywords(zembla::Ref<OrvexEngine::Material> material, bool soft, bool hard);

    static int32_t MainTextureId;
    static int32_t FaceColorId;
    static int32_t FaceDilateId;
    static int32_t ShadowOffsetXId;
    static int32_t ShadowOffsetYId;
    static int32_t ShadowDilateId;
    static int32_t ShadowSoftnessId;
    static int32_t WeightRegularId;
    static int32_t WeightBoldId;
    static int32_t OutlineWidthId;
    static int32_t OutlineSoftnessId;
    static int32_t OutlineColorId;
    static int32_t SpreadId;
    static int32_t PerspectiveFilterId;
    static int32_t GlowOffsetId;
    static int32_t GlowPowerId;
    static int32_t GlowOuterId;
    static int32_t EnvTextureId;
    static int32_t EnvMatrixId;
    static int32_t EnvRotationId;
    static int32_t ClipRectId;
    static int32_t MaskSoftnessXId;
    static int32_t MaskSoftnessYId;
    static int32_t StencilRefId;
    static int32_t StencilCompareId;
    static int32_t FaceRatioId;
    static int32_t GlowRatioId;
    static int32_t ShadowRatioId;

    static zembla::Ref<zembla::String> GlowKeyword;
    static zembla::Ref<zembla::String> ShadowKeyword;
    static zembla::Ref<zembla::String> NoRatiosKeyword;
    static zembla::Ref<zembla::String> SoftMaskKeyword;
    static zembla::Ref<zembla::String> HardMaskKeyword;
    static zembla::Ref<zembla::String> SpareMaskKeyword;
    static zembla::Ref<zembla::String> DepthTestModeTag;
    static zembla::Ref<zembla::String> CullModeTag;

    static float RatioPadding;
    static bool IsInitialized;
};

// The property names the ids stand for, in the order of the ids above.
extern const char* const kTextKitShaderPropertyNames[28];
} // namespace text_kit
