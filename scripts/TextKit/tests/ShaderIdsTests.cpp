// Scale ratios, glyph padding and masking over materials of test shaders
// that carry the kit's properties.

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "scripts/TextKit/tests/KitMaterialFixture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/TextKit/TextKit3D.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/TextKit/TextKitShaderIds.h"
#include "scripts/TextKit/TextKitStencilMaterials.h"
#include "managed/UI/Masking/Mask.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::Material;
using text_kit::TextKitShaderIds;
using zembla::Ref;
using zembla::String;

using KitMaterialTest = text_kit_test::KitMaterialTest;
using ShaderIdsTest = KitMaterialTest;
using text_kit_test::Text;

// The ids, the flag and the tag names are static members of TextKitShaderIds, so one registration
// serves every later read of them. The test compares a stored id with a fresh lookup of the same
// name.
TEST_F(ShaderIdsTest, IdsAreRegisteredOnceFromThePropertyNames)
{
    TextKitShaderIds::RegisterPropertyIds();
    EXPECT_TRUE(TextKitShaderIds::IsInitialized);
    EXPECT_EQ(OrvexEngine::Shader::PropertyToID(Text("_Spread")), TextKitShaderIds::SpreadId);
    // Two property names must not share an id, or a write to one would change the other.
    EXPECT_NE(TextKitShaderIds::SpreadId, TextKitShaderIds::FaceDilateId);
    EXPECT_EQ(1.0f, TextKitShaderIds::RatioPadding);
    ASSERT_NE(nullptr, TextKitShaderIds::DepthTestModeTag);
    ASSERT_NE(nullptr, TextKitShaderIds::CullModeTag);
}

// Each row builds its own material, so values set for one case can't leak into the next. Full has
// a spread of 10, and the expected values fit the largest side times 10 plus 0.25: a side of 0
// gives 0.25, a side of 0.9 gives 9.25, and a side at the limit of 1 gives 10.25.
TEST_F(ShaderIdsTest, PaddingTable)
{
    struct Case
    {
        // Printed when the check fails, since the loop gives no other hint of which row it was.
        const char* what;
        std::vector<const char*> keywords;
        // Property names and values written to the material after its keywords are set. Properties
        // not listed keep the shader's defaults.
        std::vector<std::pair<const char*, float>> values;
        bool extra;
        float padding;
    };
    const std::vector<Case> cases = {
        {"all effects 0", {}, {}, false, 0.25f},
        {"extra padding", {}, {}, true, 10.25f},
        // Without ratios an outline of 3 would be a side of 3: it stops at 1.
        {"sides stop at 1", {"TEXTKIT_NO_RATIOS"}, {{"_OutlineWidth", 3.0f}}, false, 10.25f},
        // Shadow ratio 9 / 30 = 0.3; the bottom side 0.3 * 3 = 0.9 is the largest.
        {"shadow (2, -3)",
         {"TEXTKIT_SHADOW"},
         {{"_ShadowOffsetX", 2.0f}, {"_ShadowOffsetY", -3.0f}},
         false,
         9.25f},
        {"shadow without its keyword",
         {},
         {{"_ShadowOffsetX", 2.0f}, {"_ShadowOffsetY", -3.0f}},
         false,
         0.25f},
        // Glow ratio 9 / 10; 0.9 * (0.5 + 0.5).
        {"glow", {"TEXTKIT_GLOW"}, {{"_GlowOffset", 0.5f}, {"_GlowOuter", 0.5f}}, false, 9.25f},
        {"glow without its keyword", {}, {{"_GlowOffset", 0.5f}, {"_GlowOuter", 0.5f}}, false, 0.25f},
        // Face ratio 9 / (10 * 2) with dilate 1 and outline 1: 0.45 + 0.45.
        {"dilate and outline", {}, {{"_FaceDilate", 1.0f}, {"_OutlineWidth", 1.0f}}, false, 9.25f},
    };
    for (const Case& c : cases)
    {
        Ref<Material> material = NewMaterial("TextKit Test/Full", c.keywords);
        for (const auto& [name, value] : c.values)
            Set(material, name, value);
        // The tolerance is needed because sides such as 0.3 * 3 are not exact in float arithmetic.
        EXPECT_NEAR(c.padding, TextKitShaderIds::ComputePadding(material, c.extra, false), 1e-5f) << c.what;
    }
}

// With every effect at 0 the divisor of a ratio stays at 1 and does not drop to 0, so each ratio
// is (10 - 1) / (10 * 1) = 0.9. RecomputeScaleRatios writes its results into the material, which
// is why the test reads them back as properties.
TEST_F(ShaderIdsTest, ScaleRatios)
{
    Ref<Material> material = NewMaterial("TextKit Test/Full");
    TextKitShaderIds::RecomputeScaleRatios(material, false);
    EXPECT_FLOAT_EQ(0.9f, material->GetFloat(Text("_FaceRatio")));
    EXPECT_FLOAT_EQ(0.9f, material->GetFloat(Text("_GlowRatio")));
    EXPECT_FLOAT_EQ(0.9f, material->GetFloat(Text("_ShadowRatio")));

    // The bold weight counts only for bold text: t = 2 * 5 / 10 = 1.
    Set(material, "_WeightBold", 5.0f);
    TextKitShaderIds::RecomputeScaleRatios(material, true);
    // The face ratio divides by a t of at least 1, so a weight of exactly 1 leaves it at 9 / (10 *
    // 1) = 0.9.
    EXPECT_FLOAT_EQ(0.9f, material->GetFloat(Text("_FaceRatio")));
    // The glow only gets the range that the face weight leaves over. A weight of 1 takes all 9 of
    // the 9 units, so the ratio falls to 0.
    EXPECT_FLOAT_EQ(0.0f, material->GetFloat(Text("_GlowRatio")));

    // The values of 7 would push the ratios well below 1 if they were counted; a face with dilate
    // 7 and outline 7 alone would give 9 / (10 * 14), about 0.06. With the keyword all three
    // ratios are written as exactly 1.
    Ref<Material> noRatios = NewMaterial("TextKit Test/Full", {"TEXTKIT_NO_RATIOS"});
    for (const char* name :
         {"_OutlineWidth", "_FaceDilate", "_GlowOuter", "_ShadowOffsetX", "_ShadowSoftness"})
        Set(noRatios, name, 7.0f);
    TextKitShaderIds::RecomputeScaleRatios(noRatios, false);
    for (const char* name : {"_FaceRatio", "_GlowRatio", "_ShadowRatio"})
        EXPECT_EQ(1.0f, noRatios->GetFloat(Text(name))) << name;
}

TEST_F(ShaderIdsTest, MissingMaterialsAndSpreads)
{
    // A null material gives 0 even when extra padding is asked for, so callers get no flat extra
    // in that case.
    EXPECT_EQ(0.0f, TextKitShaderIds::ComputePadding(Ref<Material>(), true, false));
    EXPECT_FALSE(TextKitShaderIds::UsesMasking(Ref<Material>()));
    Ref<Material> bare = NewMaterial("TextKit Test/Bare", {"TEXTKIT_MASK_SOFT"});
    EXPECT_EQ(0.0f, TextKitShaderIds::ComputePadding(bare, false, false));
    // Without a spread property there is nothing to scale by, so the extra padding comes back as a
    // plain 4, without the factor of 10 or the added 0.25 seen with Full.
    EXPECT_EQ(4.0f, TextKitShaderIds::ComputePadding(bare, true, false));
    // A mask keyword without the clip rectangle does not clip.
    EXPECT_FALSE(TextKitShaderIds::UsesMasking(bare));
}

// Both conditions matter: here the clip rectangle is present throughout and only the keywords
// vary. The glow keyword stays on in the positive cases to show that a mask keyword is found among
// others.
TEST_F(ShaderIdsTest, MaskingNeedsTheClipRectangleAndAMaskKeyword)
{
    EXPECT_FALSE(TextKitShaderIds::UsesMasking(NewMaterial("TextKit Test/Full")));
    EXPECT_FALSE(TextKitShaderIds::UsesMasking(NewMaterial("TextKit Test/Full", {"TEXTKIT_GLOW"})));
    for (const char* keyword : {"TEXTKIT_MASK_SOFT", "TEXTKIT_MASK_HARD", "TEXTKIT_MASK_SPARE"})
        EXPECT_TRUE(
            TextKitShaderIds::UsesMasking(NewMaterial("TextKit Test/Full", {"TEXTKIT_GLOW", keyword})))
            << keyword;
}

// The array overload returns the largest padding over its materials. Both orders are tried because
// a later material without effects must not lower what an earlier one has reached.
TEST_F(ShaderIdsTest, ThePaddingOfSeveralMaterialsRunsOnOnePadding)
{
    Ref<Material> plain = NewMaterial("TextKit Test/Full");
    Ref<Material> glow = NewMaterial("TextKit Test/Full", {"TEXTKIT_GLOW"});
    Set(glow, "_GlowOffset", 0.5f);
    Set(glow, "_GlowOuter", 0.5f);
    Ref<zembla::Array<Ref<Material>>> materials = zembla::Array<Ref<Material>>::New(2);
    (*materials)[0] = plain;
    (*materials)[1] = glow;
    EXPECT_NEAR(9.25f, TextKitShaderIds::ComputePadding(materials, false, false), 1e-5f);
    (*materials)[0] = glow;
    (*materials)[1] = plain;
    EXPECT_NEAR(9.25f, TextKitShaderIds::ComputePadding(materials, false, false), 1e-5f);
    // The first material decides the spread.
    (*materials)[0] = NewMaterial("TextKit Test/Bare");
    // Bare now comes first and has no spread, so the result is the flat 4. Had the spread of 10
    // from the second material been used, the extra padding would have given 10.25.
    EXPECT_EQ(4.0f, TextKitShaderIds::ComputePadding(materials, true, false));
    // An empty array has no first material to read a spread from, and gives 0 even with extra
    // padding, like a null material.
    EXPECT_EQ(0.0f, TextKitShaderIds::ComputePadding(zembla::Array<Ref<Material>>::New(0), true, false));
}
// Mode 1 switches on the hard keyword, 2 the soft one and 0 neither. The steps build on each
// other: the unknown modes run while the hard keyword is set, so that a change would show.
TEST_F(ShaderIdsTest, AThreeDTextsMaskModesSetTheKeywordsAndOtherModesLeaveThem)
{
    auto world = std::make_unique<script_world::ScriptWorld>();
    OrvexEngine::GameObject* object = world->NewObject("Label");
    text_kit::TextKit3D* text = nullptr;
    {
        // The text is added without a font on purpose, and both log messages are expected. The
        // capture covers only this block, so the mask steps below run outside it.
        LogCapture log;
        log.Expect("no font asset");
        log.Expect("left without a font");
        text = world->AddScript<text_kit::TextKit3D>(object);
    }
    Ref<Material> material = NewMaterial("TextKit Test/Full");
    // The field is set directly, which gives the text a material to put keywords on although it
    // has no font.
    text->m_commonMaterial = material;
    // Reads the material afresh on each call and joins its keywords with a trailing space each. A
    // null array is treated like an empty one, so a material without keywords gives an empty
    // string.
    const auto keywords = [&material]()
    {
        std::string joined;
        Ref<zembla::Array<Ref<String>>> words = material->get_shaderKeywords();
        for (int32_t i = 0; words != nullptr && i < words->Length(); ++i)
            joined += (*words)[i]->ToUtf8() + " ";
        return joined;
    };
    text->set_maskMode(1);
    const std::string hard = keywords();
    EXPECT_NE(std::string::npos, hard.find(TextKitShaderIds::HardMaskKeyword->ToUtf8()));
    for (int32_t mode : {3, -1})
    {
        text->set_maskMode(mode);
        // The whole keyword string is compared, so an added keyword would be noticed as well as a
        // lost one.
        EXPECT_EQ(hard, keywords()) << mode;
    }
    text->set_maskMode(2);
    EXPECT_NE(std::string::npos, keywords().find(TextKitShaderIds::SoftMaskKeyword->ToUtf8()));
    // Soft and hard exclude each other: switching to one has to remove the other.
    EXPECT_EQ(std::string::npos, keywords().find(TextKitShaderIds::HardMaskKeyword->ToUtf8()));
    text->set_maskMode(0);
    EXPECT_EQ("", keywords());
    // Drops the text's reference to the test's material before the world and its objects are torn
    // down.
    text->m_commonMaterial = nullptr;
    world.reset();
}
} // namespace

namespace
{
using text_kit::TextKitStencilMaterials;

float Get(Ref<Material> material, int32_t id)
{
    return material->GetFloat(id);
}

using StencilTest = ShaderIdsTest;

// Variants are counted records keyed by base material and stencil id. Acquiring the same pair
// again returns the same material and raises the count; the release that brings the count to 0
// destroys the variant and removes its record.
TEST_F(StencilTest, TextsShareAVariantPerBaseAndIdUntilTheLastRelease)
{
    Ref<Material> base = NewMaterial("TextKit Test/Stencil", {"OUTLINE_ON"});
    // Named so that the check on the variant's name has something to find.
    base->set_name(Text("Face").Get());
    Ref<Material> first = TextKitStencilMaterials::AcquireStencilVariant(base, 1);
    Ref<Material> second = TextKitStencilMaterials::AcquireStencilVariant(base, 1);
    ASSERT_NE(base.Get(), first.Get());
    EXPECT_EQ(first.Get(), second.Get());
    ASSERT_EQ(1, TextKitStencilMaterials::RecordCount());
    EXPECT_EQ(2, TextKitStencilMaterials::RecordAt(0).count);
    EXPECT_EQ(1.0f, Get(first, TextKitShaderIds::StencilRefId));
    EXPECT_EQ(4.0f, Get(first, TextKitShaderIds::StencilCompareId));
    EXPECT_EQ(0.0f, Get(base, TextKitShaderIds::StencilRefId)) << "the base is untouched";
    EXPECT_EQ(61, static_cast<int32_t>(first->get_hideFlags()));
    EXPECT_NE(std::string::npos, first->get_name()->ToUtf8().find("Face"));
    // The variant carries over the base's single keyword, OUTLINE_ON, and gains no other.
    ASSERT_EQ(1, first->get_shaderKeywords()->Length());
    EXPECT_EQ(base.Get(), TextKitStencilMaterials::SourceOf(first).Get());

    Ref<Material> other = TextKitStencilMaterials::AcquireStencilVariant(base, 3);
    EXPECT_NE(first.Get(), other.Get());
    // The same base with another id gets a record of its own; the first record stays at index 0.
    EXPECT_EQ(2, TextKitStencilMaterials::RecordCount());

    TextKitStencilMaterials::ReleaseVariant(first);
    // Two acquires were made, so after one release the variant must still be usable by the other
    // holder.
    EXPECT_TRUE(OrvexEngine::Object::op_Implicit(first.Get()));
    EXPECT_EQ(1, TextKitStencilMaterials::RecordAt(0).count);
    TextKitStencilMaterials::ReleaseVariant(first);
    // The Ref still points at the managed object, but the conversion to bool reports false once
    // the material behind it is destroyed. Testing the Ref for null would not show this.
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(first.Get())) << "destroyed with its last user";
    EXPECT_EQ(1, TextKitStencilMaterials::RecordCount());
    EXPECT_EQ(nullptr, TextKitStencilMaterials::SourceOf(first));
    TextKitStencilMaterials::ReleaseVariant(first); // no record: nothing
    // Releasing by source ends every variant of that base whatever its count; the one for id 3
    // still had a user.
    TextKitStencilMaterials::ReleaseSource(base);
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(other.Get()));
    EXPECT_EQ(0, TextKitStencilMaterials::RecordCount());
}

// The caller gets the base itself back and no record is made, so a returned material is not
// necessarily a variant.
TEST_F(StencilTest, ABaseWithoutTheStencilPropertyIsUsedUnchanged)
{
    Ref<Material> bare = NewMaterial("TextKit Test/Bare");
    LogCapture log;
    log.Expect("has no stencil reference property");
    EXPECT_EQ(bare.Get(), TextKitStencilMaterials::AcquireStencilVariant(bare, 1).Get());
    EXPECT_EQ(0, TextKitStencilMaterials::RecordCount());
}

// One material is reused for all ids, so each call has to overwrite both properties. Going from 0
// to 1 must turn the compare value from 8 back to 4. 255 is the highest value an 8-bit stencil
// buffer can hold.
TEST_F(StencilTest, ApplyStencilComparesAlwaysOnlyForIdZero)
{
    Ref<Material> material = NewMaterial("TextKit Test/Stencil");
    for (int32_t id : {0, 1, 3, 255})
    {
        TextKitStencilMaterials::ApplyStencil(material, id);
        EXPECT_EQ(static_cast<float>(id), Get(material, TextKitShaderIds::StencilRefId));
        EXPECT_EQ(id == 0 ? 8.0f : 4.0f, Get(material, TextKitShaderIds::StencilCompareId)) << id;
    }
}

// None of the three variants is released first, so each still has a count of 1 when all are
// dropped together.
TEST_F(StencilTest, ReleasingEverythingDestroysEveryVariant)
{
    Ref<Material> base = NewMaterial("TextKit Test/Stencil");
    Ref<Material> variants[] = {TextKitStencilMaterials::AcquireStencilVariant(base, 1),
                                TextKitStencilMaterials::AcquireStencilVariant(base, 3),
                                TextKitStencilMaterials::AcquireStencilVariant(base, 7)};
    ASSERT_EQ(3, TextKitStencilMaterials::RecordCount());
    TextKitStencilMaterials::ReleaseAllVariants();
    EXPECT_EQ(0, TextKitStencilMaterials::RecordCount());
    for (const Ref<Material>& variant : variants)
        EXPECT_FALSE(OrvexEngine::Object::op_Implicit(variant.Get()));
    TextKitStencilMaterials::ReleaseAllVariants(); // nothing left: a log line only
}

// The value has one low bit set per active mask above the label: no mask gives 0, one gives 1, and
// two give binary 11, which is 3. A nested text therefore needs a different variant than one under
// a single mask.
TEST(StencilValue, ActiveMasksOnTheObjectAndItsAncestorsCount)
{
    script_world::ScriptWorld world;
    OrvexEngine::GameObject* outer = world.NewObject("Outer");
    OrvexEngine::GameObject* inner = world.NewObject("Inner");
    OrvexEngine::GameObject* label = world.NewObject("Label");
    // The chain is Outer, Inner, Label. The label carries no mask itself, so every value comes
    // from its ancestors.
    inner->get_transform()->SetParent(outer->get_transform());
    label->get_transform()->SetParent(inner->get_transform());
    EXPECT_EQ(0, TextKitStencilMaterials::StencilValueFor(label));
    world.AddScript<OrvexEngine::Mask>(outer);
    EXPECT_EQ(1, TextKitStencilMaterials::StencilValueFor(label));
    OrvexEngine::Mask* innerMask = world.AddScript<OrvexEngine::Mask>(inner);
    EXPECT_EQ(3, TextKitStencilMaterials::StencilValueFor(label));
    // Disabling the component is enough to stop it counting; it stays on the object.
    innerMask->set_enabled(false);
    EXPECT_EQ(1, TextKitStencilMaterials::StencilValueFor(label)) << "an inactive mask does not count";
    EXPECT_EQ(0, TextKitStencilMaterials::StencilValueFor(nullptr));
}
} // namespace
