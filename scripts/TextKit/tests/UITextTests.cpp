// The canvas text: its added components and the settings' defaults, the
// canvas registries, the build before rendering, the layout answers (sprites
// measured too), its stencil variants under masks, the environment rotation
// and picking in the space of its rect transform.

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/UI/Masking/Mask.h"
#include "scripts/TextKit/TextKitInlineGraphics.h"
#include "scripts/TextKit/TextKitShaderIds.h"
#include "scripts/TextKit/TextKitStencilMaterials.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitStyles.h"
#include "scripts/TextKit/TextKitUI.h"
#include "scripts/TextKit/TextKitUtilities.h"
#include "scripts/TextKit/TextKitValues.h"
#include "scripts/TextKit/tests/KitMaterialFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace text_kit_test
{
// A canvas text that raises a change from inside every build.
class ChangingUIText : public text_kit::TextKitUI
{
    ZEMBLA_CLASS(ChangingUIText, text_kit::TextKitUI)
public:
    // The base build runs first and the flag is raised after it, so a change is pending whenever
    // this override returns, whatever the base did with the flag. Only the code that called the
    // build can then clear it, which is what the test with this class looks at.
    void BuildTextMesh() override
    {
        ++builds;
        TextKitUI::BuildTextMesh();
        m_needsRebuild = true;
    }
    // Counted before the base build, so a build that ends early still counts. The test compares
    // two readings to show that no further build ran.
    int32_t builds = 0;
};

void ZemblaDescribe(zembla::ClassBuilder<ChangingUIText>& c)
{
    c.Name("", "TextKitTestChangingUIText").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(ChangingUIText);
} // namespace text_kit_test

namespace
{
using OrvexEngine::GameObject;
using text_kit::TextKitShaderIds;
using text_kit::TextKitStencilMaterials;
using text_kit::TextKitUI;
using text_kit_test::Text;
using zembla::Ref;

// Every test gets its own world, canvas, grid font and base material. The world owns the game
// objects, while the font is made and destroyed by the fixture itself.
class UITextTest : public text_kit_test::KitMaterialTest
{
protected:
    // The world has to exist before NewRect, which makes its objects in it, and the base fixture
    // is set up before anything of this one is made.
    void SetUp() override
    {
        KitMaterialTest::SetUp();
        m_World = std::make_unique<script_world::ScriptWorld>();
        m_Canvas = NewRect("Canvas", nullptr);
        m_Canvas->AddComponent<OrvexEngine::Canvas>();
        std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
        // The space is added by hand because "ab cd" and the text of spaces alone need it in the
        // font. The signs of a tag are not added here, which matters when a refused tag is laid
        // out as text.
        codes.push_back(' ');
        m_Font = text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions(codes));
        m_Base = NewMaterial("TextKit Test/Stencil");
        AddShader(kEnvironmentShader, "TextKit Test/Environment");
    }
    // Torn down in the reverse order of SetUp: the world goes first, with the texts that refer to
    // the font, then the font, then what the base fixture holds. Destroying the font first would
    // leave live texts pointing at it.
    void TearDown() override
    {
        m_World.reset();
        text_kit::testing::DestroyGridFont(m_Font);
        m_Font = nullptr;
        KitMaterialTest::TearDown();
    }
    // A null parent makes a root object, as for the canvas. The rect is 200 by 100 units, a size
    // the picking test relies on when it moves its text by more than the width.
    GameObject* NewRect(const char* name, GameObject* parent)
    {
        GameObject* object = m_World->NewObject(name, parent);
        OrvexEngine::RectTransform* rect = object->AddComponent<OrvexEngine::RectTransform>();
        rect->set_sizeDelta(OrvexEngine::Vector2{200.0f, 100.0f});
        return object;
    }
    // A text with the grid font and the stencil material as its base,
    // under the parent (the canvas by default), built once.
    template <class T = TextKitUI> T* NewText(GameObject* parent = nullptr, const char* text = "ab cd")
    {
        // Null stands for the canvas because a default argument cannot name a non-static member
        // such as m_Canvas.
        GameObject* object = m_World->NewObject("Label", parent != nullptr ? parent : m_Canvas);
        T* label = nullptr;
        {
            // AddScript wakes the text before it can be given a font, so these two messages are
            // expected on every call. The inner block ends the capture before the font is set, so
            // it does not cover messages of the later build.
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            label = m_World->AddScript<T>(object);
        }
        // The fields are written directly, without setters, so nothing here counts on being told
        // of the change: the masking is refreshed by hand and the new text is set afterwards.
        label->m_typeface = m_Font;
        label->m_textSize = 10.0f;
        label->m_unmaskedMaterial = m_Base;
        // This must follow the assignment of the unmasked material, since it decides what the
        // renderer draws with: the base itself outside a mask, or a stencil variant made from it
        // under one.
        label->RefreshMasking();
        label->set_text(Text(text));
        // Setting a text only queues it. This call stands for the moment before a frame is drawn
        // and runs the build at once, so the caller gets a finished layout.
        OrvexEngine::Canvas::SendWillRenderCanvases();
        return label;
    }

    // A sprite set of the sprites (id = index) given to the text's
    // inline-graphics manager; the caller destroys the set.
    struct SpriteSize
    {
        // These three have no default and lead the list, so a short initialiser fills them first:
        // {1, 1, 1} leaves the place and width at 0, and {4, 8, 1, 0, 0, 4} is advance 4, height
        // 8, scale 1, sheet place (0, 0) and width 4.
        float xAdvance, height, scale;
        // Where it lies on the sheet, its width and offsets.
        float x = 0.0f, y = 0.0f, width = 0.0f, xOffset = 0.0f, yOffset = 0.0f;
    };
    // Call it once for a text, since every call adds a manager component to the text's object.
    // Tests make the text empty first, so that the manager and its sprites are there before a tag
    // is parsed.
    Ref<text_kit::TextKitSpriteAsset> LoadSprites(TextKitUI* label, std::vector<SpriteSize> sizes)
    {
        // The type handle is passed as a managed object, hence the cast. The instance comes back
        // as the general scriptable type and is narrowed to the sprite asset below.
        Ref<OrvexEngine::ScriptableObject> created =
            OrvexEngine::ScriptableObject::CreateInstanceFromType(Ref<zembla::Object>(
                reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<text_kit::TextKitSpriteAsset>())));
        Ref<text_kit::TextKitSpriteAsset> asset =
            Ref<text_kit::TextKitSpriteAsset>::FromObject(created.AsObject());
        for (size_t id = 0; id < sizes.size(); ++id)
        {
            Ref<text_kit::TextKitSprite> sprite = zembla::New<text_kit::TextKitSprite>();
            // The id equals the position in the list, so with four sprites <sprite=3> names the
            // last one and <sprite=4> would name none.
            sprite->id = static_cast<int32_t>(id);
            sprite->xAdvance = sizes[id].xAdvance;
            sprite->height = sizes[id].height;
            sprite->scale = sizes[id].scale;
            sprite->x = sizes[id].x;
            sprite->y = sizes[id].y;
            sprite->width = sizes[id].width;
            sprite->xOffset = sizes[id].xOffset;
            sprite->yOffset = sizes[id].yOffset;
            asset->spriteRecords->Add(sprite);
        }
        text_kit::TextKitInlineGraphicManager* manager =
            m_World->AddScript<text_kit::TextKitInlineGraphicManager>(label->get_gameObject());
        // The set is handed over after its records are filled. A test that changes the asset
        // afterwards, such as by giving it a sheet, loads it again.
        manager->LoadSpriteSet(asset);
        return asset;
    }

    // Widened to int in an array, so that one EXPECT_EQ compares all four channels and a failure
    // prints them as numbers, not as characters.
    static std::array<int, 4> Channels(OrvexEngine::Color32 c) { return {c.r, c.g, c.b, c.a}; }
    // The vertices the inline graphic's canvas renderer holds.
    static int32_t PlacedSpriteVertices(TextKitUI* label)
    {
        // A text without an inline graphic, or whose graphic has no renderer, counts as 0
        // vertices, so a test can ask whether or not a sprite was ever placed.
        if (label->m_inlineSprites == nullptr || label->m_inlineSprites->get_canvasRenderer() == nullptr)
            return 0;
        // The count is read from the native renderer, not from the manager's managed vertex array,
        // so it tells what would really be drawn.
        auto* native =
            static_cast<UI::CanvasRenderer*>(label->m_inlineSprites->get_canvasRenderer()->GetCachedPtr());
        const SharedMeshData* data = native != nullptr ? native->GetMeshData() : nullptr;
        return data != nullptr ? static_cast<int32_t>(data->GetVertexCount()) : 0;
    }

    // It declares only the texture and the rotation vector that the environment test sets on its
    // material. The programs are mere placeholders, as nothing is drawn with them.
    static constexpr const char* kEnvironmentShader = R"(Shader "TextKit Test/Environment" {
    Properties { _EnvTex ("Environment", 2D) = "white" {} _EnvRotation ("Rotation", Vector) = (0, 0, 0, 0) }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

    std::unique_ptr<script_world::ScriptWorld> m_World;
    // A plain pointer into m_World, valid only until TearDown resets the world.
    GameObject* m_Canvas = nullptr;
    Ref<text_kit::TextKitFontAsset> m_Font;
    Ref<OrvexEngine::Material> m_Base;
};

TEST_F(UITextTest, AwakeAddsTheRectTransformAndCanvasRendererAndAHiddenMesh)
{
    // NewObject is used here, not NewRect, so the object has no rect transform beforehand and the
    // one found below must have come with the text.
    GameObject* object = m_World->NewObject("Bare", m_Canvas);
    LogCapture log;
    log.Expect("no font asset");
    log.Expect("left without a font");
    TextKitUI* label = m_World->AddScript<TextKitUI>(object);
    EXPECT_TRUE(label->m_hasAwoken);
    EXPECT_NE(nullptr, object->GetComponent<OrvexEngine::RectTransform>());
    ASSERT_NE(nullptr, label->get_uiRenderer());
    // The text must hold the very component that sits on its object, not a second renderer of its
    // own.
    EXPECT_EQ(object->GetComponent<OrvexEngine::CanvasRenderer>(), label->get_uiRenderer().Get());
    ASSERT_NE(nullptr, label->get_mesh());
    EXPECT_EQ(61, static_cast<int32_t>(label->get_mesh()->get_hideFlags()));
    EXPECT_EQ(m_Canvas->GetComponent<OrvexEngine::Canvas>(), label->m_parentCanvas.Get());
    ASSERT_NE(nullptr, label->m_codeBuffer);
    EXPECT_EQ(8, label->m_codeBuffer->Length());
    EXPECT_TRUE(label->m_isFirstBufferAllocation);
}

TEST_F(UITextTest, ASecondTextOnTheObjectIsRefusedAndTheFirstStays)
{
    TextKitUI* first = NewText();
    GameObject* object = first->get_gameObject();
    {
        LogCapture log;
        // The refusal shows in two ways: a logged message, expected here, and a null result from
        // AddComponent.
        log.Expect("Can't add 'TextKitUI'");
        EXPECT_EQ(nullptr, object->AddComponent<TextKitUI>());
    }
    EXPECT_EQ(first, object->GetComponent<TextKitUI>());
    // The pointer comparison alone would also hold for a destroyed object. The engine's own
    // conversion to bool is what tells that the first text is still alive.
    EXPECT_TRUE(OrvexEngine::Object::op_Implicit(first));
}

TEST_F(UITextTest, TheCanvasBuildsOnceBeforeRenderingAndAgainAfterReEnabling)
{
    TextKitUI* label = NewText();
    // "ab cd" counts five characters because the space is laid out as a character too, although it
    // draws nothing.
    EXPECT_EQ(5, label->get_layoutInfo()->characterCount);
    EXPECT_FALSE(label->IsGeometryDirty());
    EXPECT_FALSE(label->m_needsRebuild);
    // Outside a mask the renderer gets the base material itself, neither an instance nor a
    // variant.
    EXPECT_EQ(m_Base.Get(), label->get_uiRenderer()->GetMaterial().Get());

    // The setter does not build. The text is marked dirty and the layout stays that of the old
    // text until the canvases are about to render.
    label->set_text(Text("abc"));
    EXPECT_TRUE(label->IsGeometryDirty()) << "queued with the update registry";
    OrvexEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(3, label->get_layoutInfo()->characterCount);
    EXPECT_FALSE(label->IsGeometryDirty());

    // Disabling leaves nothing queued and enabling queues the text again. The text set after that
    // must be built by the same canvas call, which fails if the registration was lost on the way.
    label->set_enabled(false);
    EXPECT_FALSE(label->IsGeometryDirty());
    label->set_enabled(true);
    EXPECT_TRUE(label->IsGeometryDirty()) << "registered again";
    label->set_text(Text("abcd"));
    OrvexEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(4, label->get_layoutInfo()->characterCount);
    EXPECT_FALSE(label->IsGeometryDirty());
}

TEST_F(UITextTest, AChangeRaisedDuringTheBuildIsDropped)
{
    auto* label = NewText<text_kit_test::ChangingUIText>();
    // The count is taken after NewText has run its canvas call, so it is the baseline. How many
    // builds that took is left open, and at least one is required.
    const int32_t builds = label->builds;
    EXPECT_GE(builds, 1);
    EXPECT_FALSE(label->m_needsRebuild) << "cleared after the build";
    // The layout flag is cleared by hand so that it cannot be the cause of a build. With the
    // rebuild flag already down, PrepareForRendering then has no reason to build, and the count
    // must stay put.
    label->m_layoutDirty = false;
    label->PrepareForRendering();
    EXPECT_EQ(builds, label->builds) << "nothing pending: no build";
}

TEST_F(UITextTest, OnlyAnActiveTextAnswersTheMeasuringCalls)
{
    TextKitUI* label = NewText();
    const float width = label->QueryPreferredWidth();
    ASSERT_GT(width, 0.0f);
    // The size is marked dirty and the caches get -7, which no measurement can give. An active
    // text would measure again and overwrite them, so finding -7 afterwards proves that the
    // inactive text did nothing.
    label->m_sizeDirty = true;
    label->m_cachedPreferredWidth = -7.0f;
    label->m_cachedPreferredHeight = -7.0f;
    label->get_gameObject()->SetActive(false);
    label->CalculateHorizontalInput();
    label->CalculateVerticalInput();
    EXPECT_EQ(-7.0f, label->m_cachedPreferredWidth);
    EXPECT_EQ(-7.0f, label->m_cachedPreferredHeight);
    EXPECT_TRUE(label->m_sizeDirty);

    label->get_gameObject()->SetActive(true);
    // The same two calls now measure. The width must equal the one taken at the start exactly,
    // since neither the text nor its settings have changed.
    label->CalculateHorizontalInput();
    label->CalculateVerticalInput();
    EXPECT_EQ(width, label->get_preferredWidth());
    EXPECT_GT(label->get_preferredHeight(), 0.0f);
    EXPECT_FALSE(label->m_sizeDirty);
    EXPECT_EQ(0.0f, label->get_minWidth());
    EXPECT_EQ(-1.0f, label->get_flexibleWidth());
    EXPECT_EQ(0.0f, label->get_minHeight());
    EXPECT_EQ(-1.0f, label->get_flexibleHeight());
    EXPECT_EQ(0, label->get_layoutPriority());
}

TEST_F(UITextTest, UnderTwoNestedMasksItDrawsWithASharedVariantReleasedOnLeaving)
{
    GameObject* outer = NewRect("Outer", m_Canvas);
    GameObject* inner = NewRect("Inner", outer);
    m_World->AddScript<OrvexEngine::Mask>(outer);
    m_World->AddScript<OrvexEngine::Mask>(inner);
    TextKitUI* first = NewText(inner);
    TextKitUI* second = NewText(inner);
    // Two nested masks give 3, with the two lowest bits set, and not the plain count 2. The same
    // value is written to the variant as its stencil reference, as checked below.
    EXPECT_EQ(3, first->m_stencilDepth);
    Ref<OrvexEngine::Material> variant = first->get_uiRenderer()->GetMaterial();
    ASSERT_NE(m_Base.Get(), variant.Get());
    // Both texts have the same base and the same stencil id, so they share one variant. The
    // registry holds a single record whose count is the number of users, here 2.
    EXPECT_EQ(variant.Get(), second->get_uiRenderer()->GetMaterial().Get());
    EXPECT_EQ(3.0f, variant->GetFloat(TextKitShaderIds::StencilRefId));
    EXPECT_EQ(4.0f, variant->GetFloat(TextKitShaderIds::StencilCompareId));
    ASSERT_EQ(1, TextKitStencilMaterials::RecordCount());
    EXPECT_EQ(2, TextKitStencilMaterials::RecordAt(0).count);

    // Neither a refresh nor a canvas call follows, so the change of parent must itself drop the
    // variant: the id falls to 0, the base comes back and the record's count goes from 2 to 1.
    first->get_transform()->SetParent(m_Canvas->get_transform());
    EXPECT_EQ(0, first->m_stencilDepth);
    EXPECT_EQ(m_Base.Get(), first->get_uiRenderer()->GetMaterial().Get());
    EXPECT_EQ(nullptr, first->m_stencilMaterial);
    ASSERT_EQ(1, TextKitStencilMaterials::RecordCount());
    EXPECT_EQ(1, TextKitStencilMaterials::RecordAt(0).count);

    // The last user is destroyed, so the count goes from 1 to 0, and both the record and the
    // material must go with it.
    OrvexEngine::Object::DestroyImmediate(second->get_gameObject());
    EXPECT_EQ(0, TextKitStencilMaterials::RecordCount()) << "released with the last user";
    // The local reference still points at the managed object, so a null check would not notice the
    // destruction. The engine's conversion to bool does.
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(variant.Get()));
}

TEST_F(UITextTest, ANewBaseMaterialUnderTheSameMaskStillReplacesTheVariant)
{
    GameObject* masked = NewRect("Masked", m_Canvas);
    m_World->AddScript<OrvexEngine::Mask>(masked);
    TextKitUI* label = NewText(masked);
    Ref<OrvexEngine::Material> oldVariant = label->m_stencilMaterial;
    ASSERT_NE(nullptr, oldVariant);

    Ref<OrvexEngine::Material> other = NewMaterial("TextKit Test/Stencil");
    label->m_unmaskedMaterial = other;
    // The field above is written directly, so the change flag is raised by hand. The stencil id is
    // the same as before and cannot by itself tell the refresh that a new variant is due.
    label->m_materialChanged = true;
    label->RefreshMasking();
    EXPECT_NE(oldVariant.Get(), label->m_stencilMaterial.Get());
    EXPECT_EQ(other.Get(), TextKitStencilMaterials::SourceOf(label->m_stencilMaterial).Get());
    EXPECT_EQ(label->m_stencilMaterial.Get(), label->get_uiRenderer()->GetMaterial().Get());
    // Still one record: the variant of the new base was added and that of the old base released. A
    // leaked user would leave two.
    EXPECT_EQ(1, TextKitStencilMaterials::RecordCount());
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(oldVariant.Get()));

    // The counterpart of the case above: with the base and the mask unchanged, a refresh must not
    // swap the material.
    const Ref<OrvexEngine::Material> kept = label->m_stencilMaterial;
    label->RefreshMasking();
    EXPECT_EQ(kept.Get(), label->m_stencilMaterial.Get()) << "same id, same base: kept";
}

TEST_F(UITextTest, FaceValuesGoToOneInstanceAndTheDepthModeFollowsTheCanvas)
{
    TextKitUI* label = NewText();
    // The first face value makes the text's own instance of the material, so that the shared base
    // is not changed for other users. Later values, of the colour or of the outline, go to that
    // same instance.
    label->ApplyFaceColor(OrvexEngine::Color32(255, 0, 0, 255));
    const Ref<OrvexEngine::Material> instance = label->m_instanceMaterial;
    ASSERT_NE(nullptr, instance);
    EXPECT_NE(m_Base.Get(), instance.Get());
    label->ApplyFaceColor(OrvexEngine::Color32(0, 255, 0, 255));
    label->ApplyOutlineWidth(3.0f);
    EXPECT_EQ(instance.Get(), label->m_instanceMaterial.Get()) << "made once";
    EXPECT_EQ(instance.Get(), label->get_uiRenderer()->GetMaterial().Get());
    EXPECT_EQ(52, static_cast<int32_t>(instance->get_hideFlags()));

    struct Case
    {
        OrvexEngine::RenderMode mode;
        bool onTop;
        float depth;
    };
    // The depth value is 4 only for a canvas in world space whose text is not drawn on top. An
    // overlay canvas gives 0, and the on-top switch gives 0 in world space as well.
    for (const Case& c : {Case{OrvexEngine::kRenderModeScreenSpaceOverlay, false, 0.0f},
                          Case{OrvexEngine::kRenderModeWorldSpace, false, 4.0f},
                          Case{OrvexEngine::kRenderModeWorldSpace, true, 0.0f}})
    {
        m_Canvas->GetComponent<OrvexEngine::Canvas>()->set_renderMode(c.mode);
        label->m_drawOnTop = c.onTop;
        // Called by hand because the mode and the switch were just changed from outside. The
        // result is read from the common material.
        label->ApplyDepthMode();
        EXPECT_EQ(c.depth, label->m_commonMaterial->GetFloat(Text("_DepthTestMode"))) << c.mode << c.onTop;
    }
}

TEST_F(UITextTest, ASpriteTagAddsItsCharacterAndOneSpriteButNoTextQuad)
{
    TextKitUI* label = NewText(nullptr, "");
    Ref<text_kit::TextKitSpriteAsset> asset =
        LoadSprites(label, std::vector<SpriteSize>(4, SpriteSize{1, 1, 1}));
    text_kit::TextKitInlineGraphicManager* manager =
        label->GetComponent<text_kit::TextKitInlineGraphicManager>();
    label->set_text(Text("a<sprite=3>b"));
    // The parse is run by itself, so the codes, the sprite count and the sizes of the mesh arrays
    // can be checked before any quad is placed.
    label->ConvertInputToCodes();
    ASSERT_EQ(3, label->m_elementList->get_Count());
    // A sprite takes one element whose code is 0xE000 plus its id: id 3 gives 0xE003, and id 1
    // gives 0xE001 in the layout test further down.
    EXPECT_EQ(0xE003, static_cast<int32_t>(label->m_elementList->get_Item(1)));
    EXPECT_EQ(1, label->m_inlineSpriteCount);
    EXPECT_EQ(manager, label->m_inlineSprites.Get());
    // Two letters at four vertices each make 8. The sprite adds none here, because its quad
    // belongs to the inline graphic's renderer.
    EXPECT_EQ(8, (*label->get_layoutInfo()->meshes)[0].vertices->Length()) << "two letters, exactly";
    OrvexEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(4, PlacedSpriteVertices(label)) << "the sprite's quad is placed after the build";

    label->set_text(Text("ab"));
    label->ConvertInputToCodes();
    EXPECT_EQ(0, label->m_inlineSpriteCount);
    OrvexEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(0, PlacedSpriteVertices(label)) << "removing the sprite clears the quads";
    OrvexEngine::Object::DestroyImmediate(asset.Get(), true);
}

// The manager's child destroyed behind its back (by a script or a scene
// change): the next rebuilds make it again and place the sprite on it,
// rather than raising at every one.
TEST_F(UITextTest, ADestroyedSpriteChildIsMadeAgainAtTheNextRebuild)
{
    TextKitUI* label = NewText(nullptr, "");
    Ref<text_kit::TextKitSpriteAsset> asset =
        LoadSprites(label, std::vector<SpriteSize>(4, SpriteSize{1, 1, 1}));
    text_kit::TextKitInlineGraphicManager* manager =
        label->GetComponent<text_kit::TextKitInlineGraphicManager>();
    label->set_text(Text("a<sprite=3>b"));
    OrvexEngine::Canvas::SendWillRenderCanvases();
    ASSERT_EQ(4, PlacedSpriteVertices(label));
    // The second round destroys a child that was itself made by the repair, so it shows that the
    // manager recovers repeatedly and not just once.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        Ref<text_kit::TextKitInlineGraphic> gone = manager->get_childGraphic();
        OrvexEngine::Object::DestroyImmediate(gone->get_gameObject());
        // The sprite's id goes from 3 to 2 and then to 1, so every round sets a text that differs
        // from the last one and calls for a rebuild.
        label->set_text(Text(round == 0 ? "a<sprite=2>b" : "a<sprite=1>b"));
        OrvexEngine::Canvas::SendWillRenderCanvases();
        ASSERT_TRUE(OrvexEngine::Object::op_Implicit(manager->get_childGraphic().Get()));
        EXPECT_NE(gone.Get(), manager->get_childGraphic().Get());
        // The new child must hang under the text itself, otherwise its quads would not move with
        // the text.
        EXPECT_EQ(label->get_transform(), manager->get_childGraphic()->get_transform()->get_parent());
        EXPECT_EQ(4, PlacedSpriteVertices(label));
    }
    OrvexEngine::Object::DestroyImmediate(asset.Get(), true);
}

// A sprite tag naming an id the sprite set lacks is no tag: the parse
// refuses it, so its characters are laid out as text, no sprite is counted
// or placed and nothing is logged.
TEST_F(UITextTest, ASpriteTagOfAnUnknownIdIsLaidOutAsItsCharacters)
{
    TextKitUI* label = NewText(nullptr, "");
    // The refused tag is laid out sign by sign, and the fixture's font was not given signs such as
    // < and =. The switch keeps their missing glyphs from being logged.
    label->m_quietMissingGlyphs = true;
    Ref<text_kit::TextKitSpriteAsset> asset =
        LoadSprites(label, std::vector<SpriteSize>(2, SpriteSize{1, 1, 1}));
    label->set_text(Text("a<sprite=7>b"));
    OrvexEngine::Canvas::SendWillRenderCanvases();
    const text_kit::TextKitTextInfo& info = *label->get_layoutInfo();
    // The letter a, the ten characters of <sprite=7> and the letter b make 12. A recognised tag
    // would have left 3.
    EXPECT_EQ(12, info.characterCount) << "every character of the tag is laid out";
    EXPECT_EQ(0, info.spriteCount);
    EXPECT_EQ(0, label->m_inlineSpriteCount);
    EXPECT_EQ(0, PlacedSpriteVertices(label));
    OrvexEngine::Object::DestroyImmediate(asset.Get(), true);
}

// "a<sprite=1>b" on a 64 x 32 sheet: the sprite's record by the layout's
// rules (s = base scale x its scale x the font's ascender / its height), "b"
// pushed by its scaled advance, the manager's quad bottom-left, top-left,
// top-right, bottom-right with the sheet's coordinates, and the two letters
// alone in the text mesh.
TEST_F(UITextTest, AnInlineSpriteIsLaidOutDrawnThroughItsManagerAndPushesTheNextLetter)
{
    TextKitUI* label = NewText(nullptr, "");
    // With kerning off, the pen position of b depends on the sprite's advance alone, which keeps
    // the expected value simple.
    label->m_useKerning = false;
    Ref<OrvexEngine::Texture2D> sheet = zembla::New<OrvexEngine::Texture2D>(64, 32);
    // In field order: advance 12, height 16, scale 1.5, sheet place (8, 4), width 10 and offsets
    // (1, 2). The values all differ, so a mixed-up field shows in the results.
    const SpriteSize drawn{12.0f, 16.0f, 1.5f, 8.0f, 4.0f, 10.0f, 1.0f, 2.0f};
    Ref<text_kit::TextKitSpriteAsset> asset = LoadSprites(label, {{1, 1, 1}, drawn});
    asset->atlasTexture = sheet;
    // LoadSprites has already loaded the set, but before the sheet was assigned, so it is loaded
    // again for the manager to work with the texture's size.
    label->GetComponent<text_kit::TextKitInlineGraphicManager>()->LoadSpriteSet(asset);
    label->set_text(Text("a<sprite=1>b"));
    OrvexEngine::Canvas::SendWillRenderCanvases();

    const Ref<text_kit::TextKitFaceInfo> face = m_Font->get_faceInfo();
    const float baseScale = face->scale * label->m_textSize / face->pointSize;
    // Dividing by the sprite's height makes a sprite of scale 1 as tall as the font's ascender,
    // whatever its size in the sheet. Here the drawn height, s times 16, comes to 1.5 ascenders at
    // the base scale.
    const float s = baseScale * drawn.scale * face->ascender / drawn.height;
    // A margin taken from the font's regular weight. The quad starts this much further left and is
    // twice this much wider, so it grows equally on both sides.
    const float sp = 2.0f * m_Font->regularWeight;
    const text_kit::TextKitTextInfo& info = *label->get_layoutInfo();
    ASSERT_EQ(3, info.characterCount);
    EXPECT_EQ(1, info.spriteCount);
    const text_kit::TextKitCharacterRecord& sprite = (*info.characters)[1];
    const text_kit::TextKitCharacterRecord& b = (*info.characters)[2];
    EXPECT_EQ(0xE001, static_cast<int32_t>(sprite.character));
    EXPECT_EQ(text_kit::TextKitElementKind::Sprite, sprite.kind);
    EXPECT_TRUE(sprite.visible);
    EXPECT_FLOAT_EQ(s, sprite.glyphScale);
    EXPECT_NEAR(sprite.penStart + s * (drawn.xOffset - sp), sprite.topLeft.x, 1e-4f);
    EXPECT_NEAR(sprite.baseline + s * (face->baseline + drawn.yOffset), sprite.topLeft.y, 1e-4f);
    EXPECT_NEAR(sprite.topLeft.y - s * drawn.height, sprite.bottomLeft.y, 1e-4f);
    EXPECT_NEAR(sprite.topLeft.x + s * (2.0f * sp + drawn.width), sprite.topRight.x, 1e-4f);
    EXPECT_NEAR(sprite.baseline + face->ascender * baseScale, sprite.ascender, 1e-4f)
        << "the font's, unscaled";
    // The font's regular advance offset is added to the sprite's own advance of 12, and both are
    // scaled by s and not by the base scale.
    EXPECT_NEAR(sprite.penStart + s * (m_Font->regularAdvanceOffset + drawn.xAdvance), b.penStart, 1e-4f);

    text_kit::TextKitInlineGraphicManager* manager = label->m_inlineSprites.Get();
    ASSERT_NE(nullptr, manager);
    const OrvexEngine::UIVertex* quad = manager->get_quadVertices()->Data();
    const OrvexEngine::Vector3 corners[4] = {sprite.bottomLeft, sprite.topLeft, sprite.topRight,
                                             sprite.bottomRight};
    // The sprite covers x from 8 to 8 + 10 = 18 of 64 and y from 4 to 4 + 16 = 20 of 32. The lower
    // y goes with the bottom corners, so the sheet is read from the bottom up without a flip.
    const OrvexEngine::Vector2 uvs[4] = {
        {8.0f / 64, 4.0f / 32}, {8.0f / 64, 20.0f / 32}, {18.0f / 64, 20.0f / 32}, {18.0f / 64, 4.0f / 32}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(corners[k].x, quad[k].position.x, 1e-4f) << k;
        EXPECT_NEAR(corners[k].y, quad[k].position.y, 1e-4f) << k;
        EXPECT_FLOAT_EQ(uvs[k].x, quad[k].uv0.x) << k;
        EXPECT_FLOAT_EQ(uvs[k].y, quad[k].uv0.y) << k;
        EXPECT_EQ(Channels(OrvexEngine::Color32(255, 255, 255, 255)), Channels(quad[k].color)) << k;
    }
    // The index counts within the manager's vertices, so it is 0 although the letter a stands
    // before the sprite in the text.
    EXPECT_EQ(0, sprite.firstVertex) << "the first sprite's own vertex index";
    EXPECT_EQ(8, (*info.meshes)[0].vertices->Length()) << "two letters in the text mesh";
    EXPECT_EQ(4, PlacedSpriteVertices(label));

    OrvexEngine::Object::DestroyImmediate(asset.Get(), true);
    OrvexEngine::Object::DestroyImmediate(sheet.Get(), true);
}

// The sprite's colour against the vertex colour (the colour tag's): its own
// colour unless tinted by the text or by its tag; the text's alpha unless
// the colour's is lower, then the lower of that and the vertex alpha.
TEST_F(UITextTest, AnInlineSpritesColourFollowsTheTintRules)
{
    TextKitUI* label = NewText(nullptr, "");
    Ref<text_kit::TextKitSpriteAsset> asset = LoadSprites(label, {{4, 8, 1, 0, 0, 4}});
    const OrvexEngine::Color32 vertex(0x40, 0x80, 0xFF, 0xC0);
    const OrvexEngine::Color32 own(0xFF, 0x80, 0x00, 0xFF);
    // The expected tint comes from the kit's own multiplication, so the cases check when a tint is
    // applied and not its rounding.
    const OrvexEngine::Color32 tinted = text_kit::TextKitValues::MultiplyColor32(own, vertex);
    struct Case
    {
        bool tintAll;
        const char* tag;
        OrvexEngine::Color32 expected;
    };
    // In the first case the colour's alpha FF is not lower, so the vertex alpha C0 is left out. In
    // the last one E0 is lower, so the smaller of E0 and C0 is taken, which is C0. The middle two
    // reach the same tint, once through the tag and once through the text's switch.
    const Case cases[] = {
        {false, "<sprite=0 color=#FF8000FF>", own},
        {false, "<sprite=0 tint=1 color=#FF8000FF>", tinted},
        {true, "<sprite=0 color=#FF8000FF>", tinted},
        {false, "<sprite=0 color=#FF8000E0>", OrvexEngine::Color32(0xFF, 0x80, 0x00, 0xC0)},
    };
    for (const Case& c : cases)
    {
        label->m_tintInlineSprites = c.tintAll;
        // The colour tag spells the vertex colour declared above, 40 80 FF C0. The two have to be
        // changed together.
        label->set_text(Text((std::string("<color=#4080FFC0>") + c.tag).c_str()));
        OrvexEngine::Canvas::SendWillRenderCanvases();
        const OrvexEngine::UIVertex* quad = label->m_inlineSprites->get_quadVertices()->Data();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Channels(c.expected), Channels(quad[k].color))
                << c.tag << " tint all " << c.tintAll << " vertex " << k;
    }
    OrvexEngine::Object::DestroyImmediate(asset.Get(), true);
}

// A sprite past the visible-character limit collapses to the origin; a text
// of a sprite alone still draws it.
TEST_F(UITextTest, ASpritePastTheVisibleLimitCollapsesAndASpriteAloneIsDrawn)
{
    TextKitUI* label = NewText(nullptr, "");
    Ref<text_kit::TextKitSpriteAsset> asset = LoadSprites(label, {{4, 8, 1, 0, 0, 4}});
    // With a limit of 1 only the letter a is shown. The sprite is the second character, so all
    // four of its corners fall on one point and it covers no area.
    label->m_visibleCharacterLimit = 1;
    label->set_text(Text("a<sprite=0>"));
    OrvexEngine::Canvas::SendWillRenderCanvases();
    const OrvexEngine::UIVertex* quad = label->m_inlineSprites->get_quadVertices()->Data();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(OrvexEngine::Vector3(0.0f, 0.0f, 0.0f), quad[k].position) << k;

    label->m_visibleCharacterLimit = 99999;
    label->set_text(Text("<sprite=0>"));
    OrvexEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(1, label->get_layoutInfo()->characterCount);
    EXPECT_EQ(4, PlacedSpriteVertices(label));
    // The vertices are fetched anew after the build, since the pointer from the first text need
    // not still be the current one.
    quad = label->m_inlineSprites->get_quadVertices()->Data();
    // Corner 0 is the bottom left and corner 2 the top right, so a smaller x at corner 0 means the
    // quad has a width again.
    EXPECT_LT(quad[0].position.x, quad[2].position.x) << "a quad of its own width";
    OrvexEngine::Object::DestroyImmediate(asset.Get(), true);
}

// A text that no longer draws anything (spaces only) leaves its canvas
// renderer without a mesh: the last text's quads are not shown again.
TEST_F(UITextTest, ATextOfSpacesAfterLettersShowsNoMesh)
{
    TextKitUI* label = NewText(nullptr, "ab");
    // This looks at the text's own renderer, whereas PlacedSpriteVertices looks at that of the
    // inline graphic. A renderer without mesh data counts as 0.
    const auto vertices = [&]
    {
        auto* native = static_cast<UI::CanvasRenderer*>(label->get_uiRenderer()->GetCachedPtr());
        const SharedMeshData* data = native->GetMeshData();
        return data != nullptr ? static_cast<int32_t>(data->GetVertexCount()) : 0;
    };
    EXPECT_EQ(8, vertices());
    // The new text is not empty: its spaces are characters to lay out, but they give no quads. The
    // 8 vertices of "ab" must still be gone after the build.
    label->set_text(Text("  "));
    OrvexEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(0, vertices());
}

// The measured width of a line with a sprite is the pen's end of its drawn
// layout, at sprite scale 1 and 2.
TEST_F(UITextTest, ASpritesMeasuredWidthIsItsDrawnWidth)
{
    TextKitUI* label = NewText(nullptr, "");
    label->m_useKerning = false;
    // The two sprites differ only in their scale, 1 and 2, so a measurement that ignored the scale
    // would agree with the layout for the first and fail for the second.
    Ref<text_kit::TextKitSpriteAsset> asset = LoadSprites(label, {{6, 8, 1, 0, 0, 6}, {6, 8, 2, 0, 0, 6}});
    for (const char* text : {"a<sprite=0>b", "a<sprite=1>b"})
    {
        // Measured before the text is set, so the answer must come from the string passed in and
        // not from a layout that is already there.
        const float measured = label->GetPreferredSize(Text(text)).x;
        label->set_text(Text(text));
        OrvexEngine::Canvas::SendWillRenderCanvases();
        const text_kit::TextKitTextInfo& info = *label->get_layoutInfo();
        ASSERT_EQ(3, info.characterCount) << text;
        // Character 2 is the b at the end of the line, so the end of its pen advance is the drawn
        // width.
        EXPECT_NEAR(measured, (*info.characters)[2].penEnd, 1e-3f) << text;
    }
    OrvexEngine::Object::DestroyImmediate(asset.Get(), true);
}

// A sprite is measured as an element of its own: with s = the text's base
// scale x its scale x the font's ascender / its height, it advances
// s x its advance. Sized as the letter a (or twice as large and drawn at
// half scale) it measures as an a; at scale 2 as two.
TEST_F(UITextTest, ASpriteIsMeasuredByItsAdvanceAtItsOwnScale)
{
    TextKitUI* label = NewText(nullptr, "");
    label->m_useKerning = false;
    Ref<text_kit::TextKitGlyph> a;
    ASSERT_TRUE(m_Font->get_glyphLookup()->TryGetValue('a', &a));
    const float ascender = m_Font->get_faceInfo()->ascender;
    // With the base scale as the unit, the sprites get s = 1, s = 1 / 2 and s = 2. Their advances
    // come to one a, to 2 / 2 = one a, and to two.
    Ref<text_kit::TextKitSpriteAsset> asset = LoadSprites(label, {{a->xAdvance, ascender, 1.0f},
                                                                  {2.0f * a->xAdvance, 2.0f * ascender, 1.0f},
                                                                  {a->xAdvance, ascender, 2.0f}});
    const OrvexEngine::Vector2 one = label->GetPreferredSize(Text("aab"));
    const OrvexEngine::Vector2 two = label->GetPreferredSize(Text("aaab"));
    // Without a difference between the two reference widths, the comparisons below could not tell
    // one letter from two.
    ASSERT_GT(two.x, one.x);
    struct Case
    {
        const char* text;
        OrvexEngine::Vector2 size;
    };
    for (const Case& c : {Case{"a<sprite=0>b", one}, Case{"a<sprite=1>b", one}, Case{"a<sprite=2>b", two}})
    {
        const OrvexEngine::Vector2 size = label->GetPreferredSize(Text(c.text));
        EXPECT_NEAR(c.size.x, size.x, 1e-3f) << c.text;
        // The height must match even for the sprite of scale 2, whose quad is twice as tall as the
        // ascender.
        EXPECT_NEAR(c.size.y, size.y, 1e-3f) << c.text << ": a sprite's line height is the font's";
    }
    OrvexEngine::Object::DestroyImmediate(asset.Get(), true);
}

// While the apply-settings-defaults flag is set, a waking text takes the
// settings' wrapping, kerning and extra padding and clears the flag; the
// missing-glyph warnings follow the settings on every wake.
TEST_F(UITextTest, AWakingTextTakesTheSettingsDefaultsOnce)
{
    Ref<OrvexEngine::ScriptableObject> created =
        OrvexEngine::ScriptableObject::CreateInstanceFromType(Ref<zembla::Object>(
            reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<text_kit::TextKitSettings>())));
    Ref<text_kit::TextKitSettings> settings = Ref<text_kit::TextKitSettings>::FromObject(created.AsObject());
    ASSERT_NE(nullptr, settings);
    settings->m_wrapWords = false;
    settings->m_useKerning = false;
    settings->m_addExtraPadding = true;
    settings->m_silenceWarnings = true;
    // The settings instance is static and shared with the other tests, so the old one is kept here
    // and put back at the end.
    const Ref<text_kit::TextKitSettings> saved = text_kit::TextKitSettings::s_instance;
    text_kit::TextKitSettings::s_instance = settings;

    TextKitUI* label = nullptr;
    {
        LogCapture log;
        log.Expect("no font asset");
        log.Expect("left without a font");
        // NewText is not used, because the test needs the text as its wake left it, before any
        // font or string is given.
        label = m_World->AddScript<TextKitUI>(m_World->NewObject("Label", m_Canvas));
    }
    EXPECT_EQ(settings.Get(), label->m_settings.Get());
    EXPECT_FALSE(label->m_firstAllocation);
    EXPECT_FALSE(label->m_wrapWords);
    EXPECT_FALSE(label->m_useKerning);
    EXPECT_TRUE(label->m_addExtraPadding);
    EXPECT_TRUE(label->m_quietMissingGlyphs);

    // Both values are turned against what the first wake left. After the second wake, the wrapping
    // must still be the text's own while the warnings must have followed the settings.
    label->m_wrapWords = true;
    settings->m_silenceWarnings = false;
    {
        LogCapture log;
        log.Expect("no font asset");
        log.Expect("left without a font");
        label->Awake(); // a second wake
    }
    EXPECT_TRUE(label->m_wrapWords) << "the text's own switch is kept once the flag is clear";
    EXPECT_FALSE(label->m_quietMissingGlyphs);

    // The old instance is put back before the test's own is destroyed, so the static never refers
    // to a destroyed object.
    text_kit::TextKitSettings::s_instance = saved;
    OrvexEngine::Object::DestroyImmediate(settings.Get());
}

// The rotation is written only while the environment texture is set: the
// matrix of the Euler angles (degrees), no translation and unit scale.
TEST_F(UITextTest, TheEnvironmentRotationIsWrittenOnlyWithAnEnvironmentTexture)
{
    TextKitUI* label = NewText();
    Ref<OrvexEngine::Material> material = NewMaterial("TextKit Test/Environment");
    // The common material is replaced directly, since the refresh reads the texture and the
    // rotation from it.
    label->m_commonMaterial = material;
    material->SetVector(Text("_EnvRotation"), OrvexEngine::Vector4(0.0f, 90.0f, 0.0f, 0.0f));
    const OrvexEngine::Matrix4x4 before = label->m_environmentMatrix;
    // The rotation is already set to 90 degrees about y at this point, so an unchanged matrix can
    // only be due to the missing texture.
    material->SetTexture(Text("_EnvTex"), nullptr);
    label->RefreshEnvironmentRotation();
    EXPECT_EQ(before, label->m_environmentMatrix) << "no texture: nothing written";

    Ref<OrvexEngine::Texture2D> texture = zembla::New<OrvexEngine::Texture2D>(4, 4);
    material->SetTexture(Text("_EnvTex"), Ref<OrvexEngine::Texture>(texture.Get()));
    label->RefreshEnvironmentRotation();
    // A quarter turn about y takes (1, 0, 0) to (0, 0, -1). A vector ignores translation, so the
    // origin is sent through as a point afterwards to show that there is none.
    const OrvexEngine::Vector3 x =
        label->m_environmentMatrix.MultiplyVector(OrvexEngine::Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(0.0f, x.x, 1e-5f);
    EXPECT_NEAR(-1.0f, x.z, 1e-5f) << "a quarter turn about y";
    const OrvexEngine::Vector3 origin =
        label->m_environmentMatrix.MultiplyPoint3x4(OrvexEngine::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(0.0f, origin.get_magnitude());
    OrvexEngine::Object::DestroyImmediate(texture.Get());
}

// The UI text picks in the space of its rect transform: moved far off, its
// quads are hit where the moved rect puts them and not where they were laid.
TEST_F(UITextTest, TheUIPicksWorkInTheSpaceOfTheRectTransform)
{
    using OrvexEngine::Vector3;
    using text_kit::TextKitUtilities;
    TextKitUI* label = NewText(nullptr, "<link=\"x\">ab</link> cd");
    // The text is moved after its build, so the records still hold the corners in the rect's own
    // space. The shift of 300 exceeds the rect's width of 200, so the old and the new places
    // cannot overlap.
    label->get_rectTransform()->set_localPosition(Vector3(300.0f, 40.0f, 0.0f));
    const Ref<TextKitUI> ui(label);
    const text_kit::TextKitTextInfo& info = *label->get_layoutInfo();
    ASSERT_EQ(5, info.characterCount);
    ASSERT_EQ(2, info.wordCount);
    ASSERT_EQ(1, info.linkCount);
    auto centre = [&](int32_t i)
    {
        const text_kit::TextKitCharacterRecord& c = (*info.characters)[i];
        return (c.bottomLeft + c.topRight) * 0.5f;
    };
    auto world = [&](Vector3 local) { return label->get_rectTransform()->TransformPoint(local); };
    // Index 2 is the space and is left out. The others are the letters a, b, c and d.
    for (int32_t i : {0, 1, 3, 4})
    {
        EXPECT_EQ(i, TextKitUtilities::CharacterAt(ui, world(centre(i)), nullptr, false)) << i;
        EXPECT_EQ(i, TextKitUtilities::NearestCharacter(ui, world(centre(i)), nullptr, true)) << i;
        // The local centre is passed as if it were a world position. A pick that ignored the
        // transform would find the letter there.
        EXPECT_EQ(-1, TextKitUtilities::CharacterAt(ui, centre(i), nullptr, false)) << "where it was laid";
    }
    EXPECT_EQ(0, TextKitUtilities::WordAt(ui, world(centre(1)), nullptr));
    EXPECT_EQ(1, TextKitUtilities::WordAt(ui, world(centre(3)), nullptr));
    // The point lies 40 units to the right of the d, beyond the word, so only a search for the
    // nearest word can answer with "cd", which is word 1.
    EXPECT_EQ(1, TextKitUtilities::NearestWord(ui, world(centre(4) + Vector3(40.0f, 0.0f, 0.0f)), nullptr));
    EXPECT_EQ(0, TextKitUtilities::LinkAt(ui, world(centre(0)), nullptr));
    // The link covers "ab" alone, so the c hits none and gives -1, while the nearest-link search
    // from the d still finds the only link, number 0.
    EXPECT_EQ(-1, TextKitUtilities::LinkAt(ui, world(centre(3)), nullptr));
    EXPECT_EQ(0, TextKitUtilities::NearestLink(ui, world(centre(4)), nullptr));
}
} // namespace
