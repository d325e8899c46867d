/*
 * Turns a rendered distance-field font into live engine objects (scripts, texture, material and
 * scripted assets) and serializes them into one file. WriteFontAssetFile calls MakeFontAssetFile,
 * which runs MakeFontAssetObjects and then MakeKitSettingsObjects on one FontAssetObjects; the
 * second needs the font asset the first has made. Engine objects are adopted by that holder as
 * soon as they are produced, before they are tested, so an early return leaves the clean-up to its
 * destructor. Failures travel upwards as false or null, with the reason in `error`.
 */
#include "Tools/FontAssetMaker/FontAssetFile.h"

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/TextKit/TextKitFontAsset.h"

#include <cstring>

namespace font_asset_maker
{
namespace
{
using text_kit::TextKitFontAsset;
using zembla::Ref;

int32_t PropertyID(const char* name)
{
    return FastPropertyName::LookupOrRegister(name);
}

// The asset's face record from the font's metrics. The name joins family and style: "Sans" with
// "Bold" gives "Sans Bold", and an empty style adds no trailing space.
Ref<text_kit::TextKitFaceInfo> MakeFaceInfo(const DistanceFieldFont& font)
{
    Ref<text_kit::TextKitFaceInfo> face = zembla::New<text_kit::TextKitFaceInfo>();
    std::string name = font.familyName;
    if (!font.styleName.empty())
        name += " " + font.styleName;
    face->name = zembla::String::FromUtf8(name.c_str());
    face->pointSize = font.pixelSize;
    face->scale = 1.0f;
    face->lineHeight = font.lineHeight;
    face->baseline = 0.0f;
    face->ascender = font.ascender;
    face->descender = font.descender;
    face->meanLine = font.meanLine;
    // Derived from other metrics: superscripts are raised by the ascender, subscripts use the
    // underline's offset, and subscripts are drawn at half size.
    face->superscriptOffset = font.ascender;
    face->subscriptOffset = font.underlineOffset;
    face->subscriptScale = 0.5f;
    face->underlineOffset = font.underlineOffset;
    face->underlineThickness = font.underlineThickness;
    // The same spread goes into the creation settings' padding and the material's "_Spread"; the
    // three have to agree, as they describe one atlas.
    face->padding = static_cast<float>(font.spread);
    face->atlasWidth = static_cast<float>(font.atlasWidth);
    face->atlasHeight = static_cast<float>(font.atlasHeight);
    return face;
}

// The script of the kit's class T, named after the class and adopted by
// `made`; null, with a message, when the runtime has no such class.
template <class T>
MonoScript* MakeAssetScript(const char* className, FontAssetObjects& made, std::string& error)
{
    MonoScript* script = CreateMonoScriptForClass(zembla::ClassOf<T>());
    // Adopted before the test, so that a script made without a class is destroyed with the holder
    // too.
    made.Adopt(script);
    if (script == nullptr || script->GetScriptClass() == nullptr)
    {
        error = std::string("the scripting runtime has no ") + className + " class";
        return nullptr;
    }
    script->SetName(className);
    return script;
}

// A new scriptable asset of class T on `script`, named and adopted by `made`,
// its native side in `behaviour`; null when it cannot be made.
template <class T>
Ref<T> MakeAsset(const MonoScript& script, const std::string& name, FontAssetObjects& made,
                 MonoBehaviour*& behaviour)
{
    // One call makes both sides of the asset; the native one is then reached through the pointer
    // cached in the managed object.
    Ref<OrvexEngine::ScriptableObject> created = OrvexEngine::ScriptableObject::CreateInstanceFromType(
        Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<T>())));
    Ref<T> asset = Ref<T>::FromObject(created.AsObject());
    behaviour =
        asset != nullptr
            ? dynamic_cast<MonoBehaviour*>(ScriptingObjectGetCachedPtr(FromManagedObject(asset.Get())))
            : nullptr;
    // Adopted even when the test below rejects it, so that a behaviour on the wrong script does
    // not outlive the holder.
    made.Adopt(behaviour);
    // The behaviour has to sit on the very script object passed in, not just on one of the same
    // class: that object is the one MakeFontAssetFile writes beside it. So the script must exist
    // before its asset is made. No message is set here; the callers give their own.
    if (behaviour == nullptr || behaviour->GetScriptInstanceID() != script.GetInstanceID())
        return nullptr;
    behaviour->SetName(name.c_str());
    return asset;
}

// Copies the font's metrics, glyphs, kerning and creation settings into the asset's managed
// records. It builds no lookup tables: MakeFontAssetObjects does that after this has run.
void FillAsset(TextKitFontAsset& asset, const DistanceFieldFont& font,
               const FontAssetDescription& description)
{
    asset.tabSpaceCount = description.tabSpaceCount;
    // Set before the glyphs are added, since it carries the padding by which their tops are
    // raised.
    asset.SetFaceInfo(MakeFaceInfo(font));
    const int32_t count = static_cast<int32_t>(font.glyphs.size());
    auto glyphs = zembla::Array<Ref<text_kit::TextKitGlyph>>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Positions and sizes are in atlas pixels and turn into floats unchanged; only the top is
        // adjusted. With a spread of 4, a top of 20 goes in as 16 and is 20 again once AddGlyphs
        // has raised it.
        const DistanceFieldGlyph& source = font.glyphs[static_cast<size_t>(i)];
        Ref<text_kit::TextKitGlyph> glyph = zembla::New<text_kit::TextKitGlyph>();
        glyph->id = static_cast<int32_t>(source.code);
        glyph->x = static_cast<float>(source.x);
        glyph->y = static_cast<float>(source.y);
        glyph->width = static_cast<float>(source.width);
        glyph->height = static_cast<float>(source.height);
        glyph->xOffset = source.xOffset;
        // Adding glyphs raises each top by the padding; the stored top is the ink's.
        glyph->yOffset = source.yOffset - static_cast<float>(font.spread);
        glyph->xAdvance = source.xAdvance;
        (*glyphs)[i] = glyph;
    }
    asset.AddGlyphs(glyphs);
    // Made even when the font has no pairs, so that the asset holds an empty table and not null.
    Ref<text_kit::TextKitKerningTable> table = zembla::New<text_kit::TextKitKerningTable>();
    for (const DistanceFieldKerning& pair : font.kerning)
        table->pairs->Add(zembla::New<text_kit::TextKitKerningPair>(
            static_cast<int32_t>(pair.left), static_cast<int32_t>(pair.right), pair.xOffset));
    asset.SetKerningTable(table);

    // A reference into the asset, so these assignments change the stored settings themselves and
    // need no copy back.
    text_kit::TextKitFontCreationSettings& settings = asset.m_creationSettings;
    settings.sourceFontPath = zembla::String::FromUtf8(description.sourceFontPath.c_str());
    settings.pointSizeMode = 0;
    // Only the whole part is kept: a size of 42.5 is stored as 42 here, while the face record
    // keeps the size as the font gives it.
    settings.pointSize = static_cast<int32_t>(font.pixelSize);
    settings.padding = font.spread;
    settings.packingMode = kShelfPackingMode;
    settings.atlasWidth = font.atlasWidth;
    settings.atlasHeight = font.atlasHeight;
    settings.characterSetMode = 0;
    settings.fontStyle = 0;
    settings.fontStyleModifier = 0;
    settings.renderMode = kDistanceFieldRenderMode;
    settings.includeKerning = font.kerning.empty() ? 0 : 1;
}
} // namespace

// The engine keeps texture rows bottom up: the atlas's top row is the last.
bool FillAtlasTexture(Texture2D& texture, const DistanceFieldFont& font, std::string& error)
{
    if (!texture.InitTexture(font.atlasWidth, font.atlasHeight, kTexFormatAlpha8, 0, 1, -1, nullptr))
    {
        error = "cannot make the atlas texture";
        return false;
    }
    ImageReference image;
    // The size test guards the copy below, which writes atlasHeight rows of atlasWidth bytes and
    // would run past a smaller image.
    if (!texture.GetWritableImageReference(image, 0, 0) || image.GetWidth() != font.atlasWidth ||
        image.GetHeight() != font.atlasHeight)
    {
        error = "cannot write the atlas texture's pixels";
        return false;
    }
    // Alpha8 takes one byte a pixel, so a row's width is also its length in bytes. The source rows
    // lie end to end, and font.atlas must hold width times height bytes. The texture's rows are
    // found through GetRowPtr, so they may be padded.
    const size_t width = static_cast<size_t>(font.atlasWidth);
    // In an atlas 512 rows high, source row 0 lands in texture row 511 and source row 511 in
    // texture row 0.
    for (int row = 0; row < font.atlasHeight; ++row)
        std::memcpy(image.GetRowPtr(font.atlasHeight - 1 - row),
                    font.atlas.data() + static_cast<size_t>(row) * width, width);
    // Kept readable, so that the kit's tools and tests can look at the field.
    texture.SetIsReadable(true);
    return true;
}

// The managed references are let go before the native objects behind them are destroyed. Going
// backwards destroys users before what they use: for a full holder the settings, the style sheet,
// their two scripts, the font asset, the material, the atlas and last the font asset's script.
FontAssetObjects::~FontAssetObjects()
{
    asset = nullptr;
    settings = nullptr;
    styleSheet = nullptr;
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroyObjectImmediate(*it, 0);
}

// Taking null lets callers adopt a result before testing it. Nothing checks for duplicates, so an
// object must be adopted once only, or the destructor would destroy it twice.
void FontAssetObjects::Adopt(::Object* object)
{
    if (object != nullptr)
        m_Objects.push_back(object);
}

// Makes the script, the atlas and the material first, because the asset is bound to the one and
// refers to the others. On failure the objects made so far stay in `made` until it is destroyed,
// and `made.asset` stays null.
bool MakeFontAssetObjects(const DistanceFieldFont& font, const FontAssetDescription& description,
                          FontAssetObjects& made, std::string& error)
{
    MonoScript* script = MakeAssetScript<TextKitFontAsset>("TextKitFontAsset", made, error);
    if (script == nullptr)
        return false;
    made.script = script;

    auto* texture =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    made.Adopt(texture);
    if (texture == nullptr)
    {
        error = "cannot make the atlas texture";
        return false;
    }
    texture->Reset();
    texture->SetName((description.name + " Atlas").c_str());
    if (!FillAtlasTexture(*texture, font, error))
        return false;
    made.atlas = texture;

    auto* material =
        static_cast<Material*>(ProduceObject(Material::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    made.Adopt(material);
    if (material == nullptr)
    {
        error = "cannot make the font material";
        return false;
    }
    material->Reset();
    material->SetName((description.name + " Material").c_str());
    if (description.shader != nullptr)
        material->SetShader(description.shader);
    made.material = material;
    // The distance-field shaders read these; the spread is the atlas's.
    OrvexPropertySheet& properties = material->GetSavedProperties();
    // The values go straight into the material's saved properties, so they are stored even when
    // the description names no shader. The maps are keyed by the registered index of the
    // property's name.
    FastPropertyName mainTexture;
    mainTexture.index = PropertyID("_MainTex");
    properties.m_TexEnvs[mainTexture].m_Texture = PPtr<Texture>(texture);
    const std::pair<const char*, float> floats[] = {
        {"_Spread", static_cast<float>(font.spread)}, {"_WeightRegular", 0.0f}, {"_WeightBold", 0.5f}};
    for (const auto& [name, value] : floats)
    {
        FastPropertyName property;
        property.index = PropertyID(name);
        properties.m_Floats[property] = value;
    }
    FastPropertyName faceColor;
    faceColor.index = PropertyID("_FaceColor");
    properties.m_Colors[faceColor] = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);

    Ref<TextKitFontAsset> asset =
        MakeAsset<TextKitFontAsset>(*script, description.name, made, made.behaviour);
    if (asset == nullptr)
    {
        error = "cannot make the font asset";
        return false;
    }
    FillAsset(*asset, font, description);
    // The asset's fields hold managed objects, so the native texture and material are turned into
    // their wrappers by instance ID; a missing wrapper is caught below.
    asset->m_atlas = Ref<OrvexEngine::Texture>::FromObject(
        ToManagedObject(InstanceIDToScriptingWrapper(texture->GetInstanceID())));
    asset->m_material = Ref<OrvexEngine::Material>::FromObject(
        ToManagedObject(InstanceIDToScriptingWrapper(material->GetInstanceID())));
    if (asset->m_atlas == nullptr || asset->m_material == nullptr)
    {
        error = "cannot refer the font asset to its atlas and material";
        return false;
    }
    // The tables and the name hashes the stored asset starts from.
    asset->BuildLookupTables();
    // Set last, once the references and tables are complete: MakeKitSettingsObjects takes a
    // non-null asset as the sign that this function succeeded.
    made.asset = asset;
    return true;
}

bool MakeKitSettingsObjects(const FontAssetDescription& description, FontAssetObjects& made,
                            std::string& error)
{
    // The settings name the font asset as their default typeface, so MakeFontAssetObjects must
    // have succeeded on the same holder.
    if (made.asset == nullptr)
    {
        error = "the kit's settings need a made font asset";
        return false;
    }
    // Both scripts are tried before either is tested; when both fail, the message names the
    // second, TextKitSettings.
    made.styleSheetScript = MakeAssetScript<text_kit::TextKitStyleSheet>("TextKitStyleSheet", made, error);
    made.settingsScript = MakeAssetScript<text_kit::TextKitSettings>("TextKitSettings", made, error);
    if (made.styleSheetScript == nullptr || made.settingsScript == nullptr)
        return false;
    // MakeAsset leaves `error` alone, so the message for either asset is set below. The sheet is
    // adopted before the settings and is therefore destroyed after them.
    made.styleSheet = MakeAsset<text_kit::TextKitStyleSheet>(
        *made.styleSheetScript, description.name + " Style Sheet", made, made.styleSheetBehaviour);
    made.settings = MakeAsset<text_kit::TextKitSettings>(*made.settingsScript, description.name + " Settings",
                                                         made, made.settingsBehaviour);
    if (made.styleSheet == nullptr || made.settings == nullptr)
    {
        error = "cannot make the kit's settings and style sheet";
        return false;
    }
    // The switches stay off, as on a new settings asset.
    made.settings->m_defaultTypeface = made.asset;
    made.settings->m_defaultStyles = made.styleSheet;
    return true;
}

// Builds everything in a local holder and keeps it until the writer is done, as the writer reads
// live objects. They are destroyed on return, and `bytes` is replaced only on success.
bool MakeFontAssetFile(const DistanceFieldFont& font, const FontAssetDescription& description,
                       std::vector<uint8_t>& bytes, std::string& error)
{
    FontAssetObjects made;
    // The order counts: the settings are tried only after the font asset's objects have been made.
    if (!MakeFontAssetObjects(font, description, made, error) ||
        !MakeKitSettingsObjects(description, made, error))
        return false;

    // Added in ascending path order, 1 to 8, with each script ahead of its asset. These objects
    // refer to one another, so a new one that they refer to needs an identifier and an Add here as
    // well.
    LiveObjectFileWriter writer;
    writer.Add(*made.script, kFontAssetScriptPathID);
    writer.Add(*made.behaviour, kFontAssetPathID);
    writer.Add(*made.atlas, kFontAtlasPathID);
    writer.Add(*made.material, kFontMaterialPathID);
    writer.Add(*made.styleSheetScript, kStyleSheetScriptPathID);
    writer.Add(*made.styleSheetBehaviour, kStyleSheetPathID);
    writer.Add(*made.settingsScript, kKitSettingsScriptPathID);
    writer.Add(*made.settingsBehaviour, kKitSettingsPathID);
    bytes = writer.Write();
    return true;
}

// The path is touched only once all bytes are ready, so a font that cannot be made leaves an
// existing file as it was.
bool WriteFontAssetFile(const DistanceFieldFont& font, const FontAssetDescription& description,
                        const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!MakeFontAssetFile(font, description, bytes, error))
        return false;
    if (!WriteBytesToPath(path, bytes))
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
} // namespace font_asset_maker
