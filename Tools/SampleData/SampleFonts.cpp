/*
 * Renders the built-in font file in two forms and hands the results to the sample files' writers.
 * SampleKitFont::Make builds the distance-field font as live objects and registers it as the
 * current font; AddTo stores those objects in one file, and MapInto makes another file refer to
 * them there. MakeSampleBitmapFont renders plain glyphs into an atlas and fills sprite-kit font
 * data, which AddSampleKitLabel uses for its first label. AddSampleKitLabel also makes a 3D text
 * in the current font, so a SampleKitFont must have been made, and still be alive, before that
 * call.
 */
#include "Tools/SampleData/SampleFonts.h"

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Tools/FontAssetMaker/DistanceFieldShader.h"
#include "Tools/SampleData/SampleDataParts.h"
#include "Tools/SampleData/SkyScene.h"
#include "scripts/Sample/SampleKitLabel.h"
#include "scripts/SpriteKit/FontData.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/TextKit/TextKit3D.h"

#include <cmath>

namespace
{
using zembla::Ref;

// Not owning. Make sets it as its last step, so a current font has its objects. A later Make on
// another font replaces it, and when that font goes the pointer becomes null rather than returning
// to the earlier one.
const SampleKitFont* s_Current = nullptr;

namespace maker = font_asset_maker;
} // namespace

// The source file and the shader name are fixed here; the caller chooses the identifier, which has
// to match the one that references to the shader are mapped to.
bool MakeKitDistanceFieldShader(int64_t pathID, ShaderFixture& shader, std::string& error)
{
    return maker::MakeDistanceFieldShader(ORVEX_TEXT_KIT_SHADER_FILE, kSampleKitFontShaderName, pathID,
                                          shader, error);
}

SampleKitFont::SampleKitFont() = default;

SampleKitFont::~SampleKitFont()
{
    // Only the current font clears the pointer, so destroying an older font leaves a newer one
    // current.
    if (s_Current == this)
        s_Current = nullptr;
    // The font's objects go before the shader because the material among them was made with it.
    m_Objects.reset();
    if (m_Shader != nullptr)
        DestroyObjectImmediate(m_Shader, 0);
}

bool SampleKitFont::Make(std::string& error)
{
    maker::DistanceFieldSettings settings;
    settings.fontPath = ORVEX_BUILTIN_FONT_FILE;
    settings.codes = maker::DefaultCharacterCodes();
    maker::DistanceFieldFont font;
    if (!maker::RenderDistanceFieldFont(settings, font, error))
        return false;
    // This live shader gives the material something to refer to in memory. What a file receives is
    // m_ShaderRecord, and the writers tie the two together by mapping the live shader's instance
    // ID to the record's identifier.
    m_Shader =
        static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    if (m_Shader == nullptr)
    {
        error = "cannot make the kit font's shader";
        return false;
    }
    m_Shader->Reset();
    if (!MakeKitDistanceFieldShader(kSampleKitFontShaderPathID, m_ShaderRecord, error))
        return false;
    maker::FontAssetDescription description;
    description.name = kSampleKitFontName;
    description.sourceFontPath = "DejaVuSans.ttf";
    description.shader = m_Shader;
    // Built in a local and moved into the member only on success, so after a failed first Make,
    // Asset and Objects still give null and MapInto and AddTo do nothing.
    auto objects = std::make_unique<maker::FontAssetObjects>();
    if (!maker::MakeFontAssetObjects(font, description, *objects, error))
        return false;
    m_Objects = std::move(objects);
    s_Current = this;
    return true;
}

zembla::Ref<text_kit::TextKitFontAsset> SampleKitFont::Asset() const
{
    return m_Objects != nullptr ? m_Objects->asset : nullptr;
}

void SampleKitFont::MapInto(LiveObjectFileWriter& writer, const char* fontFile) const
{
    if (m_Objects == nullptr)
        return;
    // The references below are keyed by instance ID and name the same identifiers under which
    // AddTo stores the objects. The two lists must stay in step, or a scene would refer to the
    // wrong object in the font's file.
    const int32_t file = writer.AddExternal(fontFile);
    writer.MapExternalReference(m_Objects->script->GetInstanceID(), file, kSampleKitFontScriptPathID);
    writer.MapExternalReference(m_Objects->behaviour->GetInstanceID(), file, kSampleKitFontAssetPathID);
    writer.MapExternalReference(m_Objects->atlas->GetInstanceID(), file, kSampleKitFontAtlasPathID);
    writer.MapExternalReference(m_Objects->material->GetInstanceID(), file, kSampleKitFontMaterialPathID);
    writer.MapExternalReference(m_Shader->GetInstanceID(), file, kSampleKitFontShaderPathID);
}

void SampleKitFont::AddTo(LiveObjectFileWriter& writer) const
{
    if (m_Objects == nullptr)
        return;
    writer.Add(*m_Objects->script, kSampleKitFontScriptPathID);
    writer.Add(*m_Objects->behaviour, kSampleKitFontAssetPathID);
    writer.Add(*m_Objects->atlas, kSampleKitFontAtlasPathID);
    writer.Add(*m_Objects->material, kSampleKitFontMaterialPathID);
    // The live shader itself is not added. File 0 is the file being written, so the material's
    // shader reference leads to the record added next under the same identifier.
    writer.MapExternalReference(m_Shader->GetInstanceID(), 0, kSampleKitFontShaderPathID);
    AddShaderRecord(writer.GetDescription(), m_ShaderRecord);
}

const font_asset_maker::FontAssetObjects* SampleKitFont::Objects() const
{
    return m_Objects.get();
}

const SampleKitFont* CurrentSampleKitFont()
{
    return s_Current;
}

namespace
{
using sprite_kit::zorpFontData;
using sprite_kit::zorpGlyph;
using sprite_kit::zorpTextMesh;

// Codes 0 to 255; those the face lacks (the controls among them) get an
// empty glyph. The quads are in font pixels from the pen on the baseline,
// the texture coordinates in the engine's bottom-up atlas.
void FillBitmapFont(zorpFontData& data, const maker::DistanceFieldFont& font,
                    Ref<OrvexEngine::Material> material)
{
    using OrvexEngine::Vector3;
    data.dataVersion = 2;
    data.lineAdvance = std::round(font.lineHeight);
    data.unitsPerTexel = OrvexEngine::Vector2(1.0f, 1.0f);
    data.sourceMaterial = material;
    data.glyphTable = zembla::Array<Ref<zorpGlyph>>::New(kSampleBitmapFontCodes);
    // Each slot gets a glyph object, so the table has no null entries and a code the font does not
    // supply keeps a default glyph.
    for (int32_t code = 0; code < kSampleBitmapFontCodes; ++code)
        (*data.glyphTable)[code] = zembla::New<zorpGlyph>();
    const float w = static_cast<float>(font.atlasWidth);
    const float h = static_cast<float>(font.atlasHeight);
    for (const maker::DistanceFieldGlyph& source : font.glyphs)
    {
        // The table is indexed directly by code, so a code past its end must be skipped.
        if (source.code >= static_cast<uint32_t>(kSampleBitmapFontCodes))
            continue;
        zorpGlyph& glyph = *(*data.glyphTable)[static_cast<int32_t>(source.code)];
        // Set before the size check, so that a glyph with no pixels, such as a space, still moves
        // the pen.
        glyph.advance = std::round(source.xAdvance);
        if (source.width == 0 || source.height == 0)
            continue;
        // yOffset is the glyph's top edge above the baseline, with y upward. An 8 by 12 glyph with
        // xOffset 1 and yOffset 10 runs from (1, -2) to (9, 10), two pixels of it below the
        // baseline.
        glyph.corner0 = Vector3(source.xOffset, source.yOffset - static_cast<float>(source.height), 0.0f);
        glyph.corner1 = Vector3(source.xOffset + static_cast<float>(source.width), source.yOffset, 0.0f);
        // Atlas rows count down from the top, so v is flipped and uv0 takes the glyph's bottom
        // row, to match corner0. In a 256 by 256 atlas, a 16 by 32 glyph at (64, 32) gets uv0
        // (0.25, 0.75) and uv1 (0.3125, 0.875).
        glyph.uv0 = Vector3(static_cast<float>(source.x) / w,
                            1.0f - static_cast<float>(source.y + source.height) / h, 0.0f);
        glyph.uv1 = Vector3(static_cast<float>(source.x + source.width) / w,
                            1.0f - static_cast<float>(source.y) / h, 0.0f);
    }
    // Gathered first because the managed array is created at its final size, which is known only
    // after pairs with a code outside the table are dropped.
    std::vector<Ref<sprite_kit::zorpKerningPair>> pairs;
    for (const maker::DistanceFieldKerning& source : font.kerning)
    {
        if (source.left >= static_cast<uint32_t>(kSampleBitmapFontCodes) ||
            source.right >= static_cast<uint32_t>(kSampleBitmapFontCodes))
            continue;
        Ref<sprite_kit::zorpKerningPair> pair = zembla::New<sprite_kit::zorpKerningPair>();
        pair->first = static_cast<int32_t>(source.left);
        pair->second = static_cast<int32_t>(source.right);
        // Rounded to whole font pixels like the advances: -1.6 becomes -2, while -0.4 becomes zero
        // and its pair is still kept.
        pair->amount = std::round(source.xOffset);
        pairs.push_back(pair);
    }
    data.kerningPairs =
        zembla::Array<Ref<sprite_kit::zorpKerningPair>>::New(static_cast<int32_t>(pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i)
        (*data.kerningPairs)[static_cast<int32_t>(i)] = pairs[i];
}
} // namespace

bool MakeSampleKitTextScripts(OwnedObjects& owned, std::vector<SampleScriptAsset>& scripts,
                              std::string& error)
{
    // The 3D text's class is not among these, so its script asset has to reach `scripts` by
    // another way before AddSampleKitLabel runs.
    return MakeScriptAssets(owned, {zembla::ClassOf<zorpFontData>(), zembla::ClassOf<zorpTextMesh>()},
                            kSampleKitTextScriptFirstPathID, scripts, error);
}

bool MakeSampleBitmapFont(OwnedObjects& owned, LiveObjectFileWriter& writer,
                          const std::vector<SampleScriptAsset>& scripts, int64_t shaderPathID,
                          SampleBitmapFont& made, std::string& error)
{
    maker::DistanceFieldSettings settings;
    settings.fontPath = ORVEX_BUILTIN_FONT_FILE;
    settings.pixelSize = kSampleBitmapFontPixels;
    settings.spread = 2;
    // The glyph shader takes only alpha from the atlas, so the atlas holds plain glyphs and not
    // distances.
    settings.distanceField = false;
    // Codes below 0x20 are not requested; their slots in the table keep the default glyph.
    for (uint32_t code = 0x20; code < static_cast<uint32_t>(kSampleBitmapFontCodes); ++code)
        settings.codes.push_back(code);
    maker::DistanceFieldFont font;
    if (!maker::RenderDistanceFieldFont(settings, font, error))
        return false;

    Texture2D& atlas = static_cast<Texture2D&>(*owned.Produce(Texture2D::kClassID));
    atlas.SetName((std::string(kSampleBitmapFontName) + " Atlas").c_str());
    if (!maker::FillAtlasTexture(atlas, font, error))
        return false;
    // This also adds the shader record to the writer. The material and the atlas are left for the
    // caller to add.
    Material& material = MakeGlyphMaterial(owned, writer, shaderPathID, kSampleBitmapFontShaderName,
                                           (std::string(kSampleBitmapFontName) + " Material").c_str(), atlas);
    GameObject& fontObject = CreateGameObject(kSampleBitmapFontName, "Transform", nullptr);
    // Adopted at once, so that the failure returns below leave its destruction to `owned`.
    owned.AdoptHierarchy(fontObject);
    zorpFontData* data = AttachLiveScript<zorpFontData>(fontObject, scripts);
    // The font data is a managed object and holds its material as one, so the native material is
    // reached through the scripting wrapper of its instance ID.
    Ref<OrvexEngine::Material> managedMaterial = Ref<OrvexEngine::Material>::FromObject(
        ToManagedObject(InstanceIDToScriptingWrapper(material.GetInstanceID())));
    if (data == nullptr || managedMaterial == nullptr)
    {
        error = "the bitmap font lacks its script or its material";
        return false;
    }
    FillBitmapFont(*data, font, managedMaterial);
    // Filled only on success. The objects still belong to `owned`, so these pointers must not
    // outlive it.
    made = {&fontObject, data, &material, &atlas};
    return true;
}

bool AddSampleKitLabel(OwnedObjects& owned, LiveObjectFileWriter& writer,
                       const std::vector<SampleScriptAsset>& scripts, int32_t scriptsFileID,
                       std::string& error)
{
    // The script assets live in another file, so the components' references to them are directed
    // there by identifier.
    for (const SampleScriptAsset& asset : scripts)
        writer.MapExternalReference(asset.script->GetInstanceID(), scriptsFileID, asset.pathID);
    SampleBitmapFont font;
    if (!MakeSampleBitmapFont(owned, writer, scripts, kSampleBitmapFontShaderPathID, font, error))
        return false;
    Material& material = *font.material;
    zorpFontData* data = font.data;
    GameObject& fontObject = *font.object;
    Texture2D& atlas = *font.atlas;
    GameObject& label =
        CreateGameObject(kSampleKitLabelName, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    owned.AdoptHierarchy(label);
    zorpTextMesh* text = AttachLiveScript<zorpTextMesh>(label, scripts);
    if (text == nullptr)
    {
        error = "the sample scene's kit label lacks its script";
        return false;
    }

    label.GetTransform().SetLocalPosition(
        Vector3f(kSampleKitLabelPosition[0], kSampleKitLabelPosition[1], kSampleKitLabelPosition[2]));
    // Indices follow the creation order above: Transform 0, MeshFilter 1, MeshRenderer 2. Changing
    // that list would make this cast wrong.
    MeshRenderer& renderer = static_cast<MeshRenderer&>(label.GetComponentAtIndex(2));
    // The slot has to exist before material 0 can be set.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material.GetInstanceID(), 0);
    // Stored in the text mesh's older fields, which it takes up when it wakes.
    text->legacyFont = Ref<zorpFontData>(data);
    text->legacyText = zembla::String::FromUtf8((std::string(kSampleKitLabelPrefix) + "0").c_str());
    text->legacyAnchor = kSampleKitLabelAnchor;
    text->legacyScale =
        OrvexEngine::Vector3(kSampleKitLabelScale, kSampleKitLabelScale, kSampleKitLabelScale);

    writer.AddHierarchy(fontObject);
    writer.AddHierarchy(label);
    // Awoken after the shader record it draws with.
    writer.Add(atlas);
    writer.Add(material);

    // The distance-field label: a 3D kit text in the kit font, which the
    // scene's own shared assets hold too.
    const SampleKitFont* kitFont = CurrentSampleKitFont();
    // The writer already holds the bitmap font and its label here, so a false return leaves it
    // partly filled.
    if (kitFont == nullptr)
    {
        error = "the sample scene's 3D kit label has no kit font";
        return false;
    }
    // Overrides the default file name. The named file must hold the font under the same
    // identifiers, since MapInto changes only the file.
    kitFont->MapInto(writer, kSampleSceneKitFontFile);
    // The renderer comes before the filter here, unlike in the first label; nothing below looks a
    // component up by index.
    GameObject& textObject =
        CreateGameObject(kSampleKitText3DName, "Transform", "MeshRenderer", "MeshFilter", nullptr);
    owned.AdoptHierarchy(textObject);
    textObject.GetTransform().SetLocalPosition(
        Vector3f(kSampleKitText3DPosition[0], kSampleKitText3DPosition[1], kSampleKitText3DPosition[2]));
    text_kit::TextKit3D* text3D = AttachLiveScript<text_kit::TextKit3D>(textObject, scripts);
    if (text3D == nullptr)
    {
        error = "the sample scene's 3D kit label lacks its script";
        return false;
    }
    // Not null here, because a font becomes current only after its objects are in place.
    text3D->m_typeface = kitFont->Asset();
    text3D->m_textSize = kSampleKitText3DSize;
    text3D->m_alignment = kSampleKitText3DAlignment;
    text3D->m_sourceText = zembla::String::FromUtf8((std::string(kSampleKitLabelPrefix) + "0").c_str());
    writer.AddHierarchy(textObject);
    return true;
}
