#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/DefaultSkin.h"
#include "Tools/SampleData/SampleDataParts.h"
#include "Tools/SampleData/SampleFonts.h"
#include "Tools/SampleData/SampleLights.h"
#include "Tools/SampleData/SampleSounds.h"
#include "Tools/SampleData/SkyScene.h"

#include "Runtime/Player/ClassList/PlayerClassList.h"

#include "Platform/Zembla/MetadataManifest.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/tests/AnimationSetTestSupport.h"
#include "Runtime/Animation/tests/ControllerTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Files/Loading/PreloadData.h"
#include "Runtime/Files/ResourceManager/ResourceManager.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/TextMesh/TextMesh.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"
#include "Tools/SampleData/EffectShaderData.h"
#include "Tools/SampleData/LineShaderData.h"
#include "Tools/SampleData/ParticleShaderData.h"
#include "scripts/Sample/SampleSlide.h"
#include "scripts/Sample/SampleSprites.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The shaders kept beside the sample script, each named by the script mapper.
struct MappedShader
{
    int64_t pathID;
    ShaderFixture (*make)(int64_t pathID);
};
constexpr MappedShader kMappedShaders[] = {
    {kUIDefaultShaderPathID, &MakeUIDefaultShaderFixture},
    {kCubeCopyShaderPathID, &MakeCubeCopyShaderFixture},
    {kCubeBlurShaderPathID, &MakeCubeBlurShaderFixture},
    {kCubeBlendShaderPathID, &MakeCubeBlendShaderFixture},
};

// Each manager with its reset values but for what the Data gives it; mouse
// events stay off until the engine dispatches them.
std::vector<uint8_t> MakeManagersFile(const DataManagersDescription& description)
{
    OwnedObjects owned;
    LiveObjectFileWriter writer;
    const int32_t scriptsFile = writer.AddExternal(kSampleScriptsFile);
    const int32_t builtinFile = writer.AddExternal(kBuiltinResourcesPath);
    for (const SampleScriptAsset& asset : description.scripts)
        writer.MapExternalReference(asset.script->GetInstanceID(), scriptsFile, asset.pathID);
    const font_asset_maker::FontAssetObjects* font =
        description.resourceFont != nullptr ? description.resourceFont->Objects() : nullptr;
    if (font != nullptr)
        description.resourceFont->MapInto(writer, description.resourceFontFile);
    for (int slot = 0; slot < kGlobalGameManagerSlotCount; ++slot)
    {
        const int classID = StringToClassID(GetGameManagerSlotClassName(slot));
        Object* manager = classID != -1 ? owned.Produce(classID) : nullptr;
        if (manager == nullptr)
            continue;
        if (classID == BuildSettings::kClassID)
        {
            BuildSettings& buildSettings = static_cast<BuildSettings&>(*manager);
            dynamic_array<EngineString> scenes(kMemTempAlloc);
            for (const char* scene : description.scenes)
                scenes.push_back(EngineString(scene));
            buildSettings.SetScenes(scenes);
            buildSettings.usesOnMouseEvents = true;
            // OpenGL ES 3, else OpenGL ES 2.
            buildSettings.GetGraphicsAPIs().push_back(11);
            buildSettings.GetGraphicsAPIs().push_back(8);
        }
        else if (classID == ScriptMapper::kClassID)
        {
            // Each shader is written as a record of its own; its stand-in
            // object only gives the mapper something to refer to.
            for (const MappedShader& mapped : kMappedShaders)
            {
                Shader& reference = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
                writer.MapExternalReference(reference.GetInstanceID(), scriptsFile, mapped.pathID);
                static_cast<ScriptMapper&>(*manager).AddShader(reference,
                                                               mapped.make(mapped.pathID).name.c_str());
            }
            // The halo shader is a built-in resource.
            Shader& halo = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
            writer.MapExternalReference(halo.GetInstanceID(), builtinFile, kHaloShaderPathID);
            static_cast<ScriptMapper&>(*manager).AddShader(halo, "Hidden/Internal-Halo");
            for (const ShaderFixture& effect : description.effectShaders)
            {
                Shader& reference = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
                writer.MapExternalReference(reference.GetInstanceID(), scriptsFile, effect.pathID);
                static_cast<ScriptMapper&>(*manager).AddShader(reference, effect.name.c_str());
            }
        }
        else if (classID == MonoManager::kClassID)
        {
            MonoManager& monoManager = static_cast<MonoManager&>(*manager);
            std::vector<EngineString>& names = monoManager.GetAssemblyNames();
            names.assign(std::begin(kSampleAssemblyNames), std::end(kSampleAssemblyNames));
            for (const SampleScriptAsset& asset : description.scripts)
                monoManager.GetScripts().insert(PPtr<MonoScript>(asset.script->GetInstanceID()));
        }
        else if (classID == ResourceManager::kClassID && font != nullptr)
        {
            // The table's keys are the load paths lowered, as look-ups lower them.
            const auto lowered = [](const char* path)
            {
                std::string key(path);
                for (char& c : key)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                return EngineString(key.c_str());
            };
            ResourceContainer& table = static_cast<ResourceManager&>(*manager).GetContainer();
            table.emplace(lowered(description.fontResourcePath), PPtr<Object>(font->behaviour));
            table.emplace(lowered(description.materialResourcePath), PPtr<Object>(font->material));
        }
        writer.Add(*manager, slot + 1);
    }
    return writer.Write();
}
} // namespace

bool WriteDataFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    if (WriteBytesToPath(path, bytes))
        return true;
    error = "cannot write " + path;
    return false;
}

bool WriteMetadataManifestFile(const std::string& dataFolder, std::string& error)
{
    const std::string metadataFolder = dataFolder + "/Managed/Metadata";
    std::error_code failure;
    std::filesystem::create_directories(metadataFolder, failure);
    if (failure)
    {
        error = "cannot create " + metadataFolder + ": " + failure.message();
        return false;
    }
    zembla::MetadataManifest manifest;
    manifest.imageFileNames.assign(std::begin(kSampleMetadataImages), std::end(kSampleMetadataImages));
    if (!zembla::WriteMetadataManifest(metadataFolder + "/global-metadata.dat", manifest))
    {
        error = "cannot write " + metadataFolder + "/global-metadata.dat";
        return false;
    }
    return true;
}

std::vector<uint8_t> MakeGlobalGameManagers(const DataManagersDescription& description)
{
    // The managers written are made for the file: the live ones take their
    // places in the table again once they are gone.
    std::vector<GameManager*> liveManagers;
    for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
        liveManagers.push_back(GetGameManagerPtrFromSlot(slot));
    std::vector<uint8_t> bytes = MakeManagersFile(description);
    for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
        SetGameManagerInSlot(slot, liveManagers[static_cast<size_t>(slot)]);
    return bytes;
}

std::vector<uint8_t> MakePreloadDataFile(const std::vector<SampleScriptAsset>& scripts,
                                         const std::vector<ShaderFixture>& effectShaders,
                                         const SampleKitFont* font)
{
    OwnedObjects owned;
    LiveObjectFileWriter writer;
    writer.Add(*owned.Produce(PreloadData::kClassID), 1);
    if (font != nullptr)
        font->AddTo(writer);
    for (const SampleScriptAsset& asset : scripts)
        writer.Add(*asset.script, asset.pathID);
    if (!scripts.empty())
    {
        for (const MappedShader& mapped : kMappedShaders)
            AddShaderRecord(writer.GetDescription(), mapped.make(mapped.pathID));
        for (const ShaderFixture& effect : effectShaders)
        {
            AddShaderRecord(writer.GetDescription(), effect);
            if (effect.pathID == kParticleShaderPathID)
                AddParticleMaterial(owned, writer);
        }
    }
    return writer.Write();
}

namespace
{
// The application's one script, loaded with the global managers' assets
// before the first scene refers to it.
MonoScript& MakeSampleScript(OwnedObjects& owned)
{
    MonoScript& script = static_cast<MonoScript&>(*owned.Produce(MonoScript::kClassID));
    script.Init(EngineString(), kSampleScriptClass, "", kSampleAssemblyNames[2], false);
    script.SetName(kSampleScriptClass);
    return script;
}

} // namespace

bool MakeScriptAssets(OwnedObjects& owned, const std::vector<zembla::Class*>& classes, int64_t firstPathID,
                      std::vector<SampleScriptAsset>& scripts, std::string& error)
{
    int64_t pathID = firstPathID;
    for (zembla::Class* klass : classes)
    {
        if (klass == nullptr)
        {
            error = "the managed runtime lacks a script class the Data binds";
            return false;
        }
        MonoScript& script = static_cast<MonoScript&>(*owned.Produce(MonoScript::kClassID));
        script.Init(EngineString(), klass->name.c_str(), klass->namespaze.c_str(), "AppScripts.dll", false);
        script.SetName(klass->name.c_str());
        script.RebuildCacheFromNames();
        if (script.GetScriptClass() == nullptr)
        {
            error = "no script class " + klass->name + " in AppScripts.dll";
            return false;
        }
        scripts.push_back({&script, pathID++});
    }
    return true;
}

zembla::Object* AttachLiveScript(GameObject& object, zembla::Class* klass,
                                 const std::vector<SampleScriptAsset>& scripts)
{
    for (const SampleScriptAsset& asset : scripts)
    {
        if (asset.script->GetScriptClass() != klass)
            continue;
        auto& behaviour = static_cast<MonoBehaviour&>(
            *ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        behaviour.Reset();
        object.AttachComponent(behaviour);
        behaviour.SetupScript(asset.script->GetInstanceID(), klass, asset.script);
        return ToManagedObject(behaviour.GetInstance());
    }
    return nullptr;
}

void AddSceneLightmapSettings(OwnedObjects& owned, LiveObjectFileWriter& writer)
{
    LightmapSettings& lightmaps = static_cast<LightmapSettings&>(*owned.Produce(LightmapSettings::kClassID));
    lightmaps.Reset();
    writer.Add(lightmaps);
}

Material& MakeGlyphMaterial(OwnedObjects& owned, LiveObjectFileWriter& writer, int64_t shaderPathID,
                            const char* shaderName, const char* name, Texture2D& glyphs)
{
    // The shader is written as a record of its own; its stand-in object only
    // gives the material something to refer to.
    Shader& shaderReference = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
    writer.MapExternalReference(shaderReference.GetInstanceID(), 0, shaderPathID);
    AddShaderRecord(writer.GetDescription(), MakeTexturedShader(shaderPathID, shaderName, true));
    Material& material = static_cast<Material&>(*owned.Produce(Material::kClassID));
    material.SetName(name);
    material.SetShader(&shaderReference);
    // Saved as the material's own entry: the stand-in shader declares nothing.
    FastPropertyName mainTexture;
    mainTexture.index = FastPropertyName::LookupOrRegister("_MainTex");
    material.GetSavedProperties().m_TexEnvs[mainTexture].m_Texture = PPtr<Texture>(&glyphs);
    material.SetCustomRenderQueue(3000);
    return material;
}

Mesh& MakeColouredQuad(OwnedObjects& owned, const char* name, float halfWidth, float halfHeight,
                       const float colour[4])
{
    Mesh& mesh = static_cast<Mesh&>(*owned.Produce(Mesh::kClassID));
    const float w = halfWidth, h = halfHeight;
    const Vector3f positions[4] = {Vector3f(-w, -h, 0), Vector3f(w, -h, 0), Vector3f(w, h, 0),
                                   Vector3f(-w, h, 0)};
    const ColorRGBA color(colour[0], colour[1], colour[2], colour[3]);
    const ColorRGBA colors[4] = {color, color, color, color};
    mesh.SetVertices(positions, 4);
    mesh.SetColors(colors, 4);
    const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
    mesh.RecalculateBounds();
    mesh.SetName(name);
    return mesh;
}

// The quads' shader: one pass blending by source alpha over the target, its
// program drawing the vertex colours through the model-view-projection
// matrix, and a caster pass that writes only depth (the camera's depth
// texture, shadow maps), each in GLSL ES 3 ("gles3 ") and GLSL ES 1.00
// ("gles ") for the OpenGL ES 2 level. Its subshader is of the opaque render
// type, which the camera's depth-normals pass replaces.
ShaderFixture MakeSampleShader()
{
    static const char kProgram[] =
        "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesColor;\n"
        "uniform highp mat4 glstate_matrix_mvp;\nout lowp vec4 xlv_COLOR;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }\n#endif\n"
        "#ifdef FRAGMENT\nprecision mediump float;\nin lowp vec4 xlv_COLOR;\nout vec4 color;\n"
        "void main() { color = xlv_COLOR; }\n#endif\n";
    GpuProgramBlobDescription es2;
    es2.programType = 5;
    es2.code =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\n"
        "uniform highp mat4 glstate_matrix_mvp;\nvarying lowp vec4 xlv_COLOR;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }\n#endif\n"
        "#ifdef FRAGMENT\nvarying lowp vec4 xlv_COLOR;\nvoid main() { gl_FragColor = xlv_COLOR; }\n#endif\n";
    es2.bindings = {{0, 0}, {2, 1}};
    static const char kCaster[] =
        "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nprecision mediump float;\nout vec4 color;\nvoid main() { color = vec4(0.0); }\n#endif\n";
    GpuProgramBlobDescription es2Caster;
    es2Caster.programType = 5;
    es2Caster.code = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
                     "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                     "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0); }\n#endif\n";
    es2Caster.bindings = {{0, 0}};
    ShaderFixture shader;
    shader.pathID = kSampleShaderPathID;
    shader.name = kSampleShaderName;
    shader.script = std::string("Shader \"") + kSampleShaderName +
                    "\" {\nSubShader {\n Tags { \"RenderType\"=\"Opaque\" }\n"
                    " Pass {\n  Cull Off\n  Blend SrcAlpha OneMinusSrcAlpha\n"
                    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } SubProgram \"gles \" { "
                    "GpuProgramIndex 2 } }\n"
                    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } SubProgram \"gles \" { "
                    "GpuProgramIndex 3 } }\n }\n"
                    " Pass {\n  Tags { \"LightMode\"=\"ShadowCaster\" }\n  ZWrite On ZTest LEqual Cull Off\n"
                    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 4 } SubProgram \"gles \" { "
                    "GpuProgramIndex 6 } }\n"
                    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 5 } SubProgram \"gles \" { "
                    "GpuProgramIndex 7 } }\n }\n}\n}\n";
    shader.entries = {WriteGlslEs3ProgramBlob(kProgram),      WriteGlslEs3ProgramBlob(kProgram),
                      GpuProgramBlobWriter::Write(es2),       GpuProgramBlobWriter::Write(es2),
                      WriteGlslEs3ProgramBlob(kCaster),       WriteGlslEs3ProgramBlob(kCaster),
                      GpuProgramBlobWriter::Write(es2Caster), GpuProgramBlobWriter::Write(es2Caster)};
    shader.baked = true;
    return shader;
}

// A blended pass drawing the vertex colours with "_MainTex" at the first
// texture coordinates, in GLSL ES 3 and GLSL ES 1.00: with its alpha only
// (the font's glyph texture), else multiplied texel by texel (the sprites'
// atlas).
ShaderFixture MakeTexturedShader(int64_t pathID, const char* name, bool alphaOnly)
{
    const auto program = [alphaOnly](bool es3)
    {
        const std::string in = es3 ? "in" : "attribute";
        const std::string out = es3 ? "out" : "varying";
        const std::string varyingIn = es3 ? "in" : "varying";
        const std::string texel =
            es3 ? "texture(_MainTex, xlv_TEXCOORD0)" : "texture2D(_MainTex, xlv_TEXCOORD0)";
        const std::string target = es3 ? "color" : "gl_FragColor";
        return std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" +
               in + " vec4 _glesColor;\n" + in +
               " vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n" + out +
               " lowp vec4 xlv_COLOR;\n" + out +
               " highp vec2 xlv_TEXCOORD0;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; "
               "xlv_COLOR = _glesColor; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n#endif\n"
               "#ifdef FRAGMENT\nprecision mediump float;\nuniform sampler2D _MainTex;\n" +
               varyingIn + " lowp vec4 xlv_COLOR;\n" + varyingIn + " highp vec2 xlv_TEXCOORD0;\n" +
               (es3 ? "out vec4 color;\n" : "") + "void main() { " + target +
               (alphaOnly ? " = vec4(xlv_COLOR.rgb, xlv_COLOR.a * " + texel + ".a); }\n#endif\n"
                          : " = xlv_COLOR * " + texel + "; }\n#endif\n");
    };
    return MakeBlendedShader(pathID, name,
                             std::string("_MainTex (\"") + (alphaOnly ? "Font Texture" : "Atlas") +
                                 "\", 2D) = \"white\" {}",
                             program, true);
}

ShaderFixture MakeBlendedShader(int64_t pathID, const char* name, const std::string& properties,
                                const std::function<std::string(bool es3)>& program, bool withTexCoords)
{
    return MakeShaderPass(pathID, name, properties, program, withTexCoords,
                          "  Cull Off\n  ZWrite Off\n  Blend SrcAlpha OneMinusSrcAlpha\n");
}

ShaderFixture MakeShaderPass(int64_t pathID, const char* name, const std::string& properties,
                             const std::function<std::string(bool es3)>& program, bool withTexCoords,
                             const std::string& state)
{
    std::vector<std::vector<uint8_t>> entries;
    for (bool es3 : {true, false})
    {
        GpuProgramBlobDescription description;
        description.programType = es3 ? 4 : 5;
        description.code = program(es3);
        description.bindings = {{0, 0}, {2, 1}};
        if (withTexCoords)
            description.bindings.push_back({3, 4});
        entries.push_back(GpuProgramBlobWriter::Write(description));
        entries.push_back(GpuProgramBlobWriter::Write(description));
    }
    ShaderFixture shader;
    shader.pathID = pathID;
    shader.name = name;
    shader.script = std::string("Shader \"") + name + "\" {\nProperties { " + properties +
                    " }\nSubShader {\n Pass {\n" + state +
                    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } SubProgram \"gles \" { "
                    "GpuProgramIndex 2 } }\n"
                    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } SubProgram \"gles \" { "
                    "GpuProgramIndex 3 } }\n }\n}\n}\n";
    shader.entries = std::move(entries);
    shader.baked = true;
    return shader;
}

namespace
{
// A 2 x 2 quad facing the camera (-z) in one colour.
Mesh& MakeQuadMesh(OwnedObjects& owned, const SampleQuad& quad)
{
    return MakeColouredQuad(owned, quad.name, kSampleQuadHalfSize, kSampleQuadHalfSize, quad.color);
}

// The sprites' atlas: its cells side by side, the white one and the checker,
// sampled at the nearest texel.
Texture2D& MakeSpriteAtlas(OwnedObjects& owned)
{
    Texture2D& atlas = static_cast<Texture2D&>(*owned.Produce(Texture2D::kClassID));
    atlas.SetName(kSampleAtlasName);
    atlas.InitTexture(kSampleAtlasWidth, kSampleAtlasHeight, kTexFormatRGBA32, 0, 1, -1, nullptr);
    std::vector<ColorRGBA32> texels;
    for (int y = 0; y < kSampleAtlasHeight; ++y)
        for (int x = 0; x < kSampleAtlasWidth; ++x)
        {
            const int cellX = x % kSampleAtlasCellTexels;
            const uint8_t* c = x < kSampleAtlasCellTexels ? kSampleAtlasWhite
                                                          : kSampleCheckerColors[(cellX / 2 + y / 2) % 2];
            texels.emplace_back(c[0], c[1], c[2], c[3]);
        }
    atlas.SetPixels32(0, texels.data(), static_cast<int>(texels.size()));
    // Point sampling (filter mode 0); set as stored, with no device to tell.
    atlas.GetSettings().m_FilterMode = 0;
    return atlas;
}

// The slide: the quad's position from kSampleSlideFrom to kSampleSlideTo
// along x over its second; "Idle" (the entry state) plays it at speed 0,
// "Slide" at speed 1.
AnimationClip& MakeSlideClip(OwnedObjects& owned, const char* quadName)
{
    return MakeSlideXClip(owned, kSampleSlideClipName, quadName, kSampleSlideFrom, kSampleSlideTo,
                          kSampleSlideSeconds);
}

AnimatorController& MakeSlideController(OwnedObjects& owned, AnimationClip& clip)
{
    return MakeStatesController(owned, clip, kSampleSlideControllerName, kSampleSlideSeconds,
                                {{kSampleIdleStateName, 0.0f}, {kSampleSlideStateName, 1.0f}});
}
} // namespace

uint32_t PathHash(const char* path)
{
    return CRC32End(CRC32Update(CRC32Begin(), path, std::strlen(path)));
}

// A streamed clip of the child's local position, x moving at a constant
// speed from `from` to `to` over `seconds` (a cubic key of slope and start at
// 0, the end value at its stop), y and z held where the child stands.
AnimationClip& MakeSlideXClip(OwnedObjects& owned, const char* name, const char* childPath, float from,
                              float to, float seconds, float y, float z)
{
    const float speed = (to - from) / seconds;
    kinetra_testing::ClipBuilder builder;
    builder
        .Streamed(3, {{0.0f, {{0, 0, 0, speed, from}, {1, 0, 0, 0, y}, {2, 0, 0, 0, z}}},
                      {seconds, {{0, 0, 0, 0, to}, {1, 0, 0, 0, y}, {2, 0, 0, 0, z}}}})
        .Deltas({{from, to}, {y, y}, {z, z}})
        .Times(0, seconds);
    AnimationClip& clip = static_cast<AnimationClip&>(*owned.Produce(AnimationClip::kClassID));
    clip.SetName(name);
    clip.SetMuscleClip(builder.Build(clip.GetClipAllocator()), sizeof(kinetra::ClipMuscleConstant));
    clip.m_GenericBindings.push_back(
        animation_testing::TransformChannel(PathHash(childPath), kBindTransformPosition));
    return clip;
}

// One layer whose states, the first the entry state, each play the clip
// (a one-leaf tree) at their speed; no parameters.
AnimatorController& MakeStatesController(OwnedObjects& owned, AnimationClip& clip, const char* name,
                                         float seconds, const std::vector<SampleAnimatorState>& states)
{
    kinetra_testing::ControllerBuilder builder;
    builder.layers = {kinetra_testing::LayerSpec{}};
    kinetra_testing::MachineSpec machine;
    std::vector<std::pair<uint32_t, std::string>> names;
    for (const SampleAnimatorState& description : states)
    {
        kinetra_testing::StateSpec state;
        state.nameID = static_cast<uint32_t>(PathHash(description.name));
        state.trees = {{kinetra_testing::Leaf(0, seconds)}};
        state.speed = description.speed;
        machine.states.push_back(state);
        names.emplace_back(state.nameID, description.name);
    }
    builder.machines = {machine};
    AnimatorController& controller =
        static_cast<AnimatorController&>(*owned.Produce(AnimatorController::kClassID));
    const std::vector<uint8_t> bytes = animation_testing::StoredController(0, names, {}, {}, builder);
    ReadObjectTransfer(controller, bytes);
    controller.SetName(name);
    controller.m_AnimationClips.push_back(PPtr<AnimationClip>(&clip));
    controller.AwakeAfterLoad(0);
    return controller;
}

namespace
{
std::vector<uint8_t> MakeSampleScene(MonoScript& sampleScript, const std::vector<SampleScriptAsset>& scripts,
                                     std::string& error)
{
    OwnedObjects owned;
    std::vector<GameObject*> gameObjects;
    for (const SampleSceneObject& description : kSampleSceneObjects)
    {
        GameObject& gameObject = CreateGameObject(description.name, "Transform", nullptr);
        Transform& transform = gameObject.GetTransform();
        if (description.parentIndex >= 0)
            transform.SetParent(&gameObjects[static_cast<size_t>(description.parentIndex)]->GetTransform());
        else
            owned.AdoptHierarchy(gameObject);
        const float* position = description.localPosition;
        const float* scale = description.localScale;
        transform.SetLocalPosition(Vector3f(position[0], position[1], position[2]));
        transform.SetLocalScale(Vector3f(scale[0], scale[1], scale[2]));
        gameObjects.push_back(&gameObject);
    }
    // The root carries the sample behaviour, bound to its script by reference only.
    auto& behaviour = static_cast<MonoBehaviour&>(
        *ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    behaviour.Reset();
    gameObjects[0]->AttachComponent(behaviour);
    behaviour.SetupScript(sampleScript.GetInstanceID(), nullptr, nullptr);

    LiveObjectFileWriter writer;
    const int32_t scriptsFileID = writer.AddExternal(kSampleScriptsFile);
    writer.MapExternalReference(sampleScript.GetInstanceID(), scriptsFileID, kSampleScriptPathID);
    writer.AddHierarchy(*gameObjects[0]);

    // The camera, which hears the scene.
    GameObject& cameraObject =
        CreateGameObject(kSampleCameraName, "Transform", "Camera", "AudioListener", nullptr);
    owned.AdoptHierarchy(cameraObject);
    Camera& camera = *static_cast<Camera*>(&cameraObject.GetComponentAtIndex(1));
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.SetBackgroundColor(
        ColorRGBA(kSampleBackground[0], kSampleBackground[1], kSampleBackground[2], kSampleBackground[3]));
    camera.SetFov(kSampleCameraFov);
    camera.SetNear(kSampleCameraNear);
    camera.SetFar(kSampleCameraFar);
    writer.AddHierarchy(cameraObject);

    // The quads' shader is written as a record of its own; its stand-in
    // object only gives the materials something to refer to.
    Shader& shaderReference = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
    writer.MapExternalReference(shaderReference.GetInstanceID(), 0, kSampleShaderPathID);
    AddShaderRecord(writer.GetDescription(), MakeSampleShader());
    for (const SampleQuad& quad : kSampleQuads)
    {
        Mesh& mesh = MakeQuadMesh(owned, quad);
        Material& material = static_cast<Material&>(*owned.Produce(Material::kClassID));
        material.SetName(quad.name);
        material.SetShader(&shaderReference);
        material.SetCustomRenderQueue(quad.renderQueue);

        GameObject& object = CreateGameObject(quad.name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        const Vector3f position(quad.position[0], quad.position[1], quad.position[2]);
        static_cast<MeshFilter&>(object.GetComponentAtIndex(1)).SetSharedMesh(&mesh);
        MeshRenderer& renderer = static_cast<MeshRenderer&>(object.GetComponentAtIndex(2));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material.GetInstanceID(), 0);
        writer.Add(mesh);
        writer.Add(material);
        if (&quad != &kSampleQuads[0])
        {
            owned.AdoptHierarchy(object);
            object.GetTransform().SetLocalPosition(position);
            writer.AddHierarchy(object);
            continue;
        }
        // The opaque quad hangs at the origin of its animated parent.
        AnimationClip& clip = MakeSlideClip(owned, quad.name);
        AnimatorController& controller = MakeSlideController(owned, clip);
        GameObject& parent = CreateGameObject(kSampleSlideParentName, "Transform", "Animator", nullptr);
        owned.AdoptHierarchy(parent);
        parent.GetTransform().SetLocalPosition(position);
        object.GetTransform().SetParent(&parent.GetTransform());
        object.GetTransform().SetLocalPosition(Vector3f(kSampleSlideFrom, 0, 0));
        static_cast<Animator&>(parent.GetComponentAtIndex(1)).SetRuntimeAnimatorController(&controller);
        writer.AddHierarchy(parent);
        writer.Add(controller);
        writer.Add(clip);
    }

    AddSampleLights(owned, writer);

    // The sprites' atlas and material, and an object per sprite that the
    // sample script makes a kit sprite at Start.
    Texture2D& atlas = MakeSpriteAtlas(owned);
    Shader& spriteShader = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
    writer.MapExternalReference(spriteShader.GetInstanceID(), 0, kSampleSpriteShaderPathID);
    AddShaderRecord(writer.GetDescription(),
                    MakeTexturedShader(kSampleSpriteShaderPathID, kSampleSpriteShaderName, false));
    Material& spriteMaterial = static_cast<Material&>(*owned.Produce(Material::kClassID));
    spriteMaterial.SetName(kSampleSpriteMaterialName);
    spriteMaterial.SetShader(&spriteShader);
    FastPropertyName mainTexture;
    mainTexture.index = FastPropertyName::LookupOrRegister("_MainTex");
    spriteMaterial.GetSavedProperties().m_TexEnvs[mainTexture].m_Texture = PPtr<Texture>(&atlas);
    spriteMaterial.SetCustomRenderQueue(3000);
    for (const SampleSprite& sprite : kSampleSprites)
    {
        GameObject& object =
            CreateGameObject(sprite.objectName, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        owned.AdoptHierarchy(object);
        object.GetTransform().SetLocalPosition(
            Vector3f(sprite.position[0], sprite.position[1], sprite.position[2]));
        MeshRenderer& renderer = static_cast<MeshRenderer&>(object.GetComponentAtIndex(2));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(spriteMaterial.GetInstanceID(), 0);
        writer.AddHierarchy(object);
    }
    // Awoken after the shader record it draws with, so that the shader's
    // properties are there to take the saved atlas.
    writer.Add(atlas);
    writer.Add(spriteMaterial, kSampleSpriteMaterialPathID);

    // The label: the text mesh finds its font and material when it wakes.
    GameObject& label = CreateGameObject(kSampleLabelName, "Transform", "MeshRenderer", "TextMesh", nullptr);
    owned.AdoptHierarchy(label);
    label.GetTransform().SetLocalPosition(
        Vector3f(kSampleLabelPosition[0], kSampleLabelPosition[1], kSampleLabelPosition[2]));
    static_cast<MeshRenderer&>(label.GetComponentAtIndex(1)).SetMaterialCount(1);
    auto& textMesh = static_cast<TextRenderingPrivate::TextMesh&>(label.GetComponentAtIndex(2));
    textMesh.CharacterSize() = kSampleLabelCharacterSize;
    textMesh.SetText(kSampleLabelText);
    writer.AddHierarchy(label);
    // The sprite kit's label in its bitmap font, which the script changes.
    if (!AddSampleKitLabel(owned, writer, scripts, scriptsFileID, error))
        return {};
    AddSampleTone(owned, writer);

    AddSceneLightmapSettings(owned, writer);
    return writer.Write();
}
} // namespace

// The built-in resources: the error, clear and halo shaders, the GUI's clip
// shaders, the GUI's default skin, and the dynamic font
// "Arial.ttf" the glyph cache falls back on (the bytes of the build machine's
// DejaVu Sans under the family "Arial", 16 pixels) with its glyph texture.
bool MakeBuiltinResources(const SampleScriptAsset& skinScript, std::vector<uint8_t>& bytes,
                          std::string& error)
{
    std::ifstream file(ORVEX_BUILTIN_FONT_FILE, std::ios::binary);
    std::vector<char> fontData((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof())
        fontData.clear();
    if (fontData.empty())
    {
        error = std::string("cannot read the built-in font's data from ") + ORVEX_BUILTIN_FONT_FILE;
        return false;
    }
    OwnedObjects owned;
    Texture2D& texture = static_cast<Texture2D&>(*owned.Produce(Texture2D::kClassID));
    texture.SetName(kBuiltinFontName);
    // The font gives its texture its own size when it wakes; until then it is one clear pixel.
    if (!texture.InitTexture(1, 1, kTexFormatAlpha8, 0, 1, -1, nullptr))
    {
        error = "cannot make the built-in font's texture";
        return false;
    }
    texture.SetIsReadable(false);
    TextRenderingPrivate::Font& font =
        static_cast<TextRenderingPrivate::Font&>(*owned.Produce(TextRendering::Font::kClassID));
    font.SetName("Arial");
    font.SetConvertCase(TextRenderingPrivate::Font::kDynamicConvertCase);
    font.SetFontSize(kBuiltinFontSize);
    font.GetFontNames().emplace_back("Arial");
    font.GetFontData().assign(fontData.begin(), fontData.end());
    font.SetTexture(PPtr<Texture>(&texture));

    LiveObjectFileWriter writer;
    Material& material = MakeGlyphMaterial(owned, writer, kBuiltinFontShaderPathID, kBuiltinFontShaderName,
                                           "Font Material", texture);
    font.SetDefaultMaterial(PPtr<Material>(&material));

    writer.Add(font, kBuiltinFontPathID);
    writer.Add(texture, kBuiltinFontTexturePathID);
    writer.Add(material, kBuiltinFontMaterialPathID);
    AddShaderRecord(writer.GetDescription(), MakeErrorShaderFixture(kErrorShaderPathID));
    AddShaderRecord(writer.GetDescription(), MakeClearShaderFixture(kClearShaderPathID));
    AddShaderRecord(writer.GetDescription(), MakeHaloShaderFixture(kHaloShaderPathID));
    AddShaderRecord(writer.GetDescription(),
                    MakeGUITextureClipShaderFixture(kGUITextureClipShaderPathID, false));
    AddShaderRecord(writer.GetDescription(),
                    MakeGUITextureClipShaderFixture(kGUITextureClipTextShaderPathID, true));
    DefaultSkinWriter skin;
    if (!skin.Add(writer, owned, skinScript, font, error))
        return false;
    bytes = writer.Write();
    return true;
}

bool WriteSampleData(const std::string& dataFolder, std::string& error)
{
    // The Data holds the managers of the player's classes.
    LinkPlayerClasses();
    if (!WriteMetadataManifestFile(dataFolder, error))
        return false;
    OwnedObjects scriptAssets;
    MonoScript& sampleScript = MakeSampleScript(scriptAssets);
    std::vector<SampleScriptAsset> scripts = {{&sampleScript, kSampleScriptPathID}};
    if (!MakeSkyScripts(scriptAssets, scripts, error) || !MakeDefaultSkinScript(scriptAssets, scripts, error))
        return false;
    const SampleScriptAsset skinScript = scripts.back();
    // The sky scene's labels name the kit font, kept in the scene's shared assets.
    SampleKitFont kitFont;
    if (!kitFont.Make(error) || !MakeSampleKitTextScripts(scriptAssets, scripts, error))
        return false;
    const std::vector<uint8_t> skyScene = MakeSkyScene(scripts, kSampleScriptsFile, error);
    if (skyScene.empty())
        return false;
    std::vector<ShaderFixture> effectShaders;
    if (!MakeEffectShaderFixtures(EffectShaderSourceFolder(), effectShaders, error) ||
        !AddParticleShaderFixture(effectShaders, error) || !AddLineShaderFixture(effectShaders, error) ||
        !AddDepthNormalsShaderFixture(effectShaders, error))
        return false;
    DataManagersDescription managersDescription;
    managersDescription.scenes = {kSkyScenePath, kSampleScenePath};
    managersDescription.scripts = scripts;
    managersDescription.effectShaders = effectShaders;
    const std::vector<uint8_t> managers = MakeGlobalGameManagers(managersDescription);
    const std::vector<uint8_t> sampleScene = MakeSampleScene(sampleScript, scripts, error);
    if (sampleScene.empty())
        return false;
    std::vector<uint8_t> builtinResources;
    return WriteDataFile(dataFolder + "/globalgamemanagers", managers, error) &&
           WriteDataFile(dataFolder + "/" + kSampleScriptsFile, MakePreloadDataFile(scripts, effectShaders),
                         error) &&
           WriteDataFile(dataFolder + "/level0", skyScene, error) &&
           WriteDataFile(dataFolder + "/" + kSkySoundBankFile, MakeSkySoundBank(), error) &&
           WriteDataFile(dataFolder + "/" + kSampleKitFontFile, MakePreloadDataFile({}, {}, &kitFont),
                         error) &&
           WriteDataFile(dataFolder + "/level" + std::to_string(kSampleSceneBuildIndex), sampleScene,
                         error) &&
           WriteDataFile(dataFolder + "/" + kSampleToneBankFile, MakeSampleToneBank(), error) &&
           WriteDataFile(dataFolder + "/" + kSampleSceneKitFontFile, MakePreloadDataFile({}, {}, &kitFont),
                         error) &&
           MakeBuiltinResources(skinScript, builtinResources, error) &&
           WriteDataFile(dataFolder + "/" + kBuiltinResourcesFile, builtinResources, error);
}
