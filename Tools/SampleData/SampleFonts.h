#pragma once

// The sample Data's kit font: the text kit's distance-field font asset of the
// built-in font file (DejaVu Sans), rendered when the Data is written by the
// kit's font maker, with its Alpha8 atlas, its material and the kit's
// distance-field shader ("TextKit/Distance Field",
// scripts/TextKit/Shaders/DistanceField.glsl). It is kept in the sky scene's
// shared assets file beside that file's PreloadData; the sky scene's kit
// labels name the asset.
//
// Making it needs the object model and the managed runtime with the kit's
// classes; its objects live until the SampleKitFont goes.

#include "Testing/Graphics/ShaderFixtureWriter.h"
#include "Tools/FontAssetMaker/FontAssetFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameObject;
class LiveObjectFileWriter;
class Material;
class Shader;
class Texture2D;
namespace sprite_kit
{
class zorpFontData;
}

constexpr const char* kSampleKitFontFile = "sharedassets0.assets";
// The sample scene's shared assets hold the font too, for its 3D kit label.
constexpr const char* kSampleSceneKitFontFile = "sharedassets1.assets";
constexpr const char* kSampleKitFontName = "DejaVuSans SDF";
constexpr const char* kSampleKitFontShaderName = "TextKit/Distance Field";
// The objects' local identifiers in the file (its PreloadData is 1).
constexpr int64_t kSampleKitFontScriptPathID = 2;
constexpr int64_t kSampleKitFontAssetPathID = 3;
constexpr int64_t kSampleKitFontAtlasPathID = 4;
constexpr int64_t kSampleKitFontMaterialPathID = 5;
constexpr int64_t kSampleKitFontShaderPathID = 6;

class SampleKitFont
{
public:
    SampleKitFont();
    ~SampleKitFont();
    SampleKitFont(const SampleKitFont&) = delete;
    SampleKitFont& operator=(const SampleKitFont&) = delete;

    // Renders the font and makes its objects; false with the reason. While
    // made, it is the current kit font (CurrentSampleKitFont).
    bool Make(std::string& error);
    // The asset; null until made.
    zembla::Ref<text_kit::TextKitFontAsset> Asset() const;
    // Refers a file's references to the font's objects to the font's file
    // (or to another file that holds them too).
    void MapInto(LiveObjectFileWriter& writer, const char* fontFile = kSampleKitFontFile) const;
    // Adds the objects and the shader record to the font file's writer.
    void AddTo(LiveObjectFileWriter& writer) const;
    // The font's live objects; null until made.
    const font_asset_maker::FontAssetObjects* Objects() const;

private:
    std::unique_ptr<font_asset_maker::FontAssetObjects> m_Objects;
    // The material's stand-in for the shader record written beside it.
    Shader* m_Shader = nullptr;
    ShaderFixture m_ShaderRecord;
};

// The font made last and still alive, else null.
const SampleKitFont* CurrentSampleKitFont();

struct SampleScriptAsset;
class OwnedObjects;

// The sample scene's sprite-kit text scripts (the font data and the text
// mesh), appended to `scripts` from this local identifier on.
constexpr int64_t kSampleKitTextScriptFirstPathID = 200;
// The sample scene's bitmap font's shader, a record of the scene's file
// (well past the identifiers the file's objects are given in turn).
constexpr int64_t kSampleBitmapFontShaderPathID = 5000;
constexpr const char* kSampleBitmapFontShaderName = "Sample/BitmapText";
bool MakeSampleKitTextScripts(OwnedObjects& owned, std::vector<SampleScriptAsset>& scripts,
                              std::string& error);
// The bitmap font (scripts/Sample/SampleKitLabel.h), its atlas, material and
// shader, and the label in it, made in `owned` and added to the sample
// scene's writer, whose file `scriptsFileID` holds the scripts. False with
// the reason when the font cannot be rendered or a script is missing.
// The sprite kit's bitmap font: the built-in font's glyphs, its atlas, the
// glyph material (its shader a record under shaderPathID) and the font data
// on an object of its own; the caller adds the object, the atlas and the
// material to the file.
struct SampleBitmapFont
{
    GameObject* object = nullptr;
    sprite_kit::zorpFontData* data = nullptr;
    Material* material = nullptr;
    Texture2D* atlas = nullptr;
};
bool MakeSampleBitmapFont(OwnedObjects& owned, LiveObjectFileWriter& writer,
                          const std::vector<SampleScriptAsset>& scripts, int64_t shaderPathID,
                          SampleBitmapFont& made, std::string& error);
bool AddSampleKitLabel(OwnedObjects& owned, LiveObjectFileWriter& writer,
                       const std::vector<SampleScriptAsset>& scripts, int32_t scriptsFileID,
                       std::string& error);

// The distance-field shader: one blended pass of the GLSL ES 3 source file
// (ORVEX_TEXT_KIT_SHADER_FILE) at the OpenGL ES 3 level, with the kit's
// properties; false with the reason when the source cannot be read.
bool MakeKitDistanceFieldShader(int64_t pathID, ShaderFixture& shader, std::string& error);
