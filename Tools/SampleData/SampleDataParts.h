#pragma once

// What the Data writers share: the objects made for one file, the script
// assets and live script components, the shaders the scenes draw with, and
// the files every Data folder holds besides its scenes.

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

#include "Platform/Zembla/Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Objects made for one file, destroyed once it is written.
class OwnedObjects
{
public:
    ~OwnedObjects()
    {
        for (GameObject* root : m_Hierarchies)
            DestroyGameObjectHierarchy(*root);
        for (Object* object : m_Objects)
            DestroyAndFreeObject(object);
    }
    Object* Produce(int classID)
    {
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreationModeRegister);
        if (object != nullptr)
        {
            object->Reset();
            object->SmartReset();
            m_Objects.push_back(object);
        }
        return object;
    }
    void AdoptHierarchy(GameObject& root) { m_Hierarchies.push_back(&root); }

private:
    std::vector<Object*> m_Objects;
    std::vector<GameObject*> m_Hierarchies;
};

class AnimationClip;
class AnimatorController;
class LiveObjectFileWriter;
class Material;
class Mesh;
class MonoScript;
class SampleKitFont;
class Texture2D;

// A script asset of the global managers' file and its local identifier there.
struct SampleScriptAsset
{
    MonoScript* script;
    int64_t pathID;
};

// A MonoScript for each class of the application's scripts
// ("AppScripts.dll"), appended to `scripts` with local identifiers from
// firstPathID on. False with the reason when the runtime lacks a class.
bool MakeScriptAssets(OwnedObjects& owned, const std::vector<zembla::Class*>& classes, int64_t firstPathID,
                      std::vector<SampleScriptAsset>& scripts, std::string& error);

// A script component of the class on the object, made live from the class's
// asset among `scripts` with the class's own defaults; its managed side, or
// null when no asset has the class.
zembla::Object* AttachLiveScript(GameObject& object, zembla::Class* klass,
                                 const std::vector<SampleScriptAsset>& scripts);
template <class T> T* AttachLiveScript(GameObject& object, const std::vector<SampleScriptAsset>& scripts)
{
    return static_cast<T*>(AttachLiveScript(object, zembla::ClassOf<T>(), scripts));
}

// The project-wide managers of a Data folder: the build's scenes, the
// scripts the scripting manager lists (in the scripts' file), the effect
// shaders the script mapper names besides the mapped ones, and the kit font's
// asset and material, which scripts load by these paths from the font's file.
struct DataManagersDescription
{
    std::vector<const char*> scenes;
    std::vector<SampleScriptAsset> scripts;
    std::vector<ShaderFixture> effectShaders;
    const SampleKitFont* resourceFont = nullptr;
    const char* resourceFontFile = nullptr;
    const char* fontResourcePath = nullptr;
    const char* materialResourcePath = nullptr;
};
// "globalgamemanagers": each project-wide manager whose class the engine has,
// at slot + 1.
std::vector<uint8_t> MakeGlobalGameManagers(const DataManagersDescription& description);
// A file that holds its PreloadData at local identifier 1, listing nothing,
// and the given script assets after it with the mapped and effect shaders,
// or the kit font.
std::vector<uint8_t> MakePreloadDataFile(const std::vector<SampleScriptAsset>& scripts = {},
                                         const std::vector<ShaderFixture>& effectShaders = {},
                                         const SampleKitFont* font = nullptr);
// "orvex default resources", the GUI's default skin made from its script asset.
bool MakeBuiltinResources(const SampleScriptAsset& skinScript, std::vector<uint8_t>& bytes,
                          std::string& error);
// The managed runtime's manifest ("Managed/Metadata/global-metadata.dat"),
// its folder made when missing.
bool WriteMetadataManifestFile(const std::string& dataFolder, std::string& error);
bool WriteDataFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Every scene carries its lightmap settings: added to the scene's file, with
// no lightmaps (no sample scene has any).
void AddSceneLightmapSettings(OwnedObjects& owned, LiveObjectFileWriter& writer);

// The material of a glyph texture (queue 3000), drawn by an alpha-only
// textured shader (MakeTexturedShader) whose record is added to the writer
// under shaderPathID.
Material& MakeGlyphMaterial(OwnedObjects& owned, LiveObjectFileWriter& writer, int64_t shaderPathID,
                            const char* shaderName, const char* name, Texture2D& glyphs);
// A quad of 2 halfWidth x 2 halfHeight units facing -z in one colour (its
// vertices'), named.
Mesh& MakeColouredQuad(OwnedObjects& owned, const char* name, float halfWidth, float halfHeight,
                       const float colour[4]);

// The unlit vertex-colour shader of the quads, blended by source alpha.
ShaderFixture MakeSampleShader();
// A blended pass drawing the vertex colours with "_MainTex": with its alpha
// only (the font's glyph texture), else multiplied texel by texel.
ShaderFixture MakeTexturedShader(int64_t pathID, const char* name, bool alphaOnly);
// A blended pass (no culling, no depth writes, by source alpha) with the
// given properties, its program in GLSL ES 3 and GLSL ES 1.00 from
// program(es3), the vertices and colours bound (and, withTexCoords, the
// first texture coordinates).
ShaderFixture MakeBlendedShader(int64_t pathID, const char* name, const std::string& properties,
                                const std::function<std::string(bool es3)>& program, bool withTexCoords);
// The same pass with the given render state lines (culling, depth and
// blending) in place of the blended one's.
ShaderFixture MakeShaderPass(int64_t pathID, const char* name, const std::string& properties,
                             const std::function<std::string(bool es3)>& program, bool withTexCoords,
                             const std::string& state);

// The CRC of a transform path, as clips and controllers name paths and states.
uint32_t PathHash(const char* path);
// A clip sliding the local x of the child at childPath from `from` to `to`
// over `seconds`, its local y and z held at `y` and `z`.
AnimationClip& MakeSlideXClip(OwnedObjects& owned, const char* name, const char* childPath, float from,
                              float to, float seconds, float y = 0.0f, float z = 0.0f);
// An animator controller whose states play the clip at their speeds.
struct SampleAnimatorState
{
    const char* name;
    float speed;
};
AnimatorController& MakeStatesController(OwnedObjects& owned, AnimationClip& clip, const char* name,
                                         float seconds, const std::vector<SampleAnimatorState>& states);
