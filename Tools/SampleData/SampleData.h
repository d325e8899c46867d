#pragma once

// The sample application's Data folder: what the player reads at start-up,
// written from live objects through their own transfers.
//
//   globalgamemanagers           every project-wide manager the engine has,
//                                each at local identifier slot + 1
//   globalgamemanagers.assets    its PreloadData at local identifier 1, then
//                                the sample script's MonoScript and the
//                                shaders the script mapper names (the canvas
//                                UI's, the reflection-probe filters', the
//                                image effects', the particles' and the line
//                                kit's)
//   level0                       the first scene: the sky view
//                                (Tools/SampleData/SkyScene.h)
//   level0.resS                  the sample bank of its sounds
//                                (Tools/SampleData/SampleSounds.h)
//   sharedassets0.assets         its PreloadData
//   level1                       the sample scene: a root with two children
//                                (the root carries the sample behaviour), a
//                                camera and two quads drawn with an unlit
//                                vertex-colour material: an opaque one and a
//                                transparent one in front of it, overlapping
//                                (the opaque one under an animated parent,
//                                with its controller and clip:
//                                scripts/Sample/SampleSlide.h); a label; the
//                                sprites' atlas, material and objects
//                                (scripts/Sample/SampleSprites.h); a
//                                looping 440 Hz tone that the camera's
//                                audio listener hears; a lit quad under a
//                                directional light and the flat ambient of
//                                the scene's render settings, and a point
//                                light with a halo
//   level1.resS                  the sample bank of the tone
//   sharedassets1.assets         the sample scene's PreloadData and the kit
//                                font its 3D kit label names
//   Managed/Metadata/global-metadata.dat
//                                the managed runtime's manifest of images
//   orvex default resources      the built-in resources: the error, clear and
//                                halo shaders at their fixed identifiers
//
// WriteSampleData needs the object model running (class registry, instance-ID
// map, message handler) and the managed runtime with the application's image
// (the sky scene's components are made live); it creates its objects, writes
// them and destroys them.

#include <cstddef>
#include <cstdint>
#include <string>

// The build's scenes: the sky view first, then the sample scene.
constexpr const char* kSkyScenePath = "Assets/Scenes/Sky.scene";
constexpr const char* kSampleScenePath = "Assets/Scenes/Sample.scene";
constexpr int kSampleSceneBuildIndex = 1;
// The assemblies MonoManager opens, in load order: the engine's managed API
// first, then the canvas UI, then the application's scripts.
constexpr const char* kSampleAssemblyNames[] = {"OrvexEngine.dll", "OrvexEngine.UI.dll", "AppScripts.dll"};
// The application's one script: class "Sample" of "AppScripts.dll", kept in
// the global managers' assets file (loaded whole at start-up, before the
// first scene) at this local identifier.
constexpr const char* kSampleScriptClass = "Sample";
constexpr const char* kSampleScriptsFile = "globalgamemanagers.assets";
constexpr int64_t kSampleScriptPathID = 2;
// The canvas UI's shader ("UI/Default"), kept beside the script and named by
// the script mapper of the global managers.
constexpr int64_t kUIDefaultShaderPathID = 3;
// The reflection-probe filters' shaders, kept and named the same way.
constexpr int64_t kCubeCopyShaderPathID = 4;
constexpr int64_t kCubeBlurShaderPathID = 5;
constexpr int64_t kCubeBlendShaderPathID = 6;
// The built-in resources file and the local identifiers the built-in
// resource table gives the error and clear shaders.
constexpr const char* kBuiltinResourcesFile = "orvex default resources";
// The path other files name the built-in resources by.
constexpr const char* kBuiltinResourcesPath = "Library/orvex default resources";
constexpr int64_t kErrorShaderPathID = 17;
constexpr int64_t kClearShaderPathID = 68;
// The immediate-mode GUI's clip shaders, under the table's identifiers too.
constexpr int64_t kGUITextureClipShaderPathID = 9000;
constexpr int64_t kGUITextureClipTextShaderPathID = 9001;
// The built-in dynamic font and its glyph texture, as the built-in resource table names them.
constexpr const char* kBuiltinFontName = "Arial.ttf";
constexpr int64_t kBuiltinFontPathID = 10102;
constexpr int64_t kBuiltinFontTexturePathID = 10103;
constexpr int32_t kBuiltinFontSize = 16;
// The built-in font's default material and its shader, which draws the vertex
// colours with the alpha of the font's glyph texture.
constexpr int64_t kBuiltinFontMaterialPathID = 10104;
constexpr int64_t kBuiltinFontShaderPathID = 10105;
constexpr const char* kBuiltinFontShaderName = "Sample/FontText";
// The immediate-mode GUI's default skin, and its script asset in the
// scripts' file.
constexpr const char* kDefaultSkinName = "GameSkin/GameSkin.guiskin";
constexpr int64_t kDefaultSkinPathID = 11000;
constexpr int64_t kDefaultSkinScriptPathID = 90;
// The images the runtime's manifest lists: its core library and the assemblies.
constexpr const char* kSampleMetadataImages[] = {"mscorlib.dll", "OrvexEngine.dll", "OrvexEngine.UI.dll",
                                                 "AppScripts.dll"};

// One game object of the sample scene, in file order; parentIndex -1 for the root.
struct SampleSceneObject
{
    const char* name;
    int parentIndex;
    float localPosition[3];
    float localScale[3];
};

constexpr SampleSceneObject kSampleSceneObjects[] = {
    {"SampleRoot", -1, {2.0f, 1.0f, -3.0f}, {1.0f, 1.0f, 1.0f}},
    {"SampleChildA", 0, {-1.5f, 0.5f, 4.0f}, {1.0f, 1.0f, 1.0f}},
    {"SampleChildB", 0, {0.0f, 2.25f, -0.75f}, {2.0f, 2.0f, 2.0f}},
};
constexpr size_t kSampleSceneObjectCount = sizeof(kSampleSceneObjects) / sizeof(kSampleSceneObjects[0]);

// The drawn part of the sample scene: a camera at the origin looking along +z that
// clears to a solid colour (clear flags 2), and two quads of 2 x 2 units, each
// with a MeshFilter and a MeshRenderer: the opaque one (queue 2000) at the
// origin of its animated parent, which stands at its position, and, nearer,
// the transparent one (queue 3000), a root, overlapping on screen.
constexpr const char* kSampleCameraName = "Main Camera";
constexpr float kSampleBackground[4] = {51.0f / 255.0f, 102.0f / 255.0f, 153.0f / 255.0f, 1.0f};
constexpr float kSampleCameraFov = 60.0f;
constexpr float kSampleCameraNear = 0.3f;
constexpr float kSampleCameraFar = 100.0f;

struct SampleQuad
{
    const char* name;
    float position[3];
    // Vertex colour, alpha included.
    float color[4];
    int renderQueue;
};
constexpr float kSampleQuadHalfSize = 1.0f;
constexpr SampleQuad kSampleQuads[] = {
    {"OpaqueQuad", {-0.5f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, 2000},
    {"TransparentQuad", {1.0f, 0.25f, 3.5f}, {0.0f, 0.0f, 1.0f, 0.5f}, 3000},
};
constexpr size_t kSampleQuadCount = sizeof(kSampleQuads) / sizeof(kSampleQuads[0]);
// A label in front of the quads: a TextMesh without a font (so the built-in
// one) and a MeshRenderer with one empty material slot (so the font's
// material), hanging from its upper-left corner.
constexpr const char* kSampleLabelName = "SampleLabel";
constexpr const char* kSampleLabelText = "Orvex sky";
constexpr float kSampleLabelPosition[3] = {-0.5f, 1.5f, 3.0f};
constexpr float kSampleLabelCharacterSize = 0.1f;

// The lit part of the sample scene, in the screen's lower corners: a white
// quad facing the camera (normals -z) drawn by a forward-base pass that adds
// the main light's N.L times its colour to the scene's ambient SH, under a
// directional light pitched down kSampleSunPitch radians about x (so N.L is
// its cosine) and a flat ambient colour; and a point light with a halo
// (halo size: the render settings' halo strength, 0.5, times the range).
constexpr const char* kSampleLitQuadName = "LitQuad";
constexpr float kSampleLitQuadPosition[3] = {-1.8f, -1.37f, 4.0f};
constexpr float kSampleLitQuadHalfSize = 0.4f;
constexpr const char* kSampleSunName = "Sun";
constexpr float kSampleSunPitch = 0.9272952f;
constexpr float kSampleSunColor[3] = {1.0f, 0.9f, 0.7f};
constexpr float kSampleSunIntensity = 1.0f;
// Gamma-space colour; the ambient probe holds it converted to linear.
constexpr float kSampleAmbientColor[3] = {0.2f, 0.25f, 0.3f};
constexpr const char* kSampleHaloLightName = "HaloLight";
constexpr float kSampleHaloLightPosition[3] = {1.73f, -1.44f, 4.0f};
constexpr float kSampleHaloLightColor[3] = {1.0f, 0.8f, 0.4f};
constexpr float kSampleHaloLightRange = 0.8f;

// The unlit vertex-colour shader of the quads, kept in the sample scene.
constexpr const char* kSampleShaderName = "Sample/UnlitVertexColor";
constexpr int64_t kSampleShaderPathID = 1000;

// The sprites' shader, kept in the sample scene: the vertex colours times the atlas texels.
constexpr const char* kSampleSpriteShaderName = "Sample/Sprite";
constexpr int64_t kSampleSpriteShaderPathID = 1001;
constexpr int64_t kSampleSpriteMaterialPathID = 1002;
// The lit quad's shader, kept in the sample scene (below the identifiers
// the scene's objects take after the sprite material's).
constexpr const char* kSampleLitShaderName = "Sample/LitDiffuse";
constexpr int64_t kSampleLitShaderPathID = 999;
// The halo shader, a built-in resource the script mapper names.
constexpr int64_t kHaloShaderPathID = 105;

// Writes every file into dataFolder (created when missing). False with the
// reason in `error` when a file cannot be written.
bool WriteSampleData(const std::string& dataFolder, std::string& error);
