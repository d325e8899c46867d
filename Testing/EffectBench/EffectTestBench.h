#pragma once

// The bench camera image effects are tested on: a script world with a camera,
// a recording graphics device whose capabilities a test switches, the pool of
// temporary render textures, shaders made from text with a given number of
// passes, and source images of a known size and format. While a bench exists
// every blit a script issues is recorded (source and destination sizes and
// formats, the material's shader, the pass and the values of the watched
// properties at that moment), and so is the immediate-mode drawing (passes
// set, primitives begun, texture coordinates and vertices); each is then
// carried out as usual. Frames of the world run the scripts but render no
// camera: a test calls an effect, or the camera's filter list, itself.
//
// One bench at a time; it puts back the device, the capabilities, the
// bindings it wrapped and the objects it made. Main thread only.

#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/RenderTexture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct GraphicsCaps;
class RecordingGfxDevice;
class ScriptMapper;
class GameManager;
class Object;

namespace effect_bench
{
struct TextureInfo
{
    const void* texture = nullptr; // the native texture; null for none or the screen
    int width = -1;
    int height = -1;
    int format = -1;
};

struct BlitRecord
{
    enum Kind
    {
        kCopy,
        kMaterial,
        kMultiTap,
    };
    Kind kind = kCopy;
    TextureInfo source;
    TextureInfo destination;
    std::string shader; // the material's shader name; empty for a plain copy
    int pass = -1;
    // The watched properties of the material at the blit: each as a float,
    // as a four-component vector and as a texture (the native texture).
    std::map<std::string, float> floats;
    std::map<std::string, std::vector<float>> vectors;
    std::map<std::string, const void*> textures;
    // The watched properties the material holds as matrices (16 floats, column
    // by column).
    std::map<std::string, std::vector<float>> matrices;
    // A multi-tap blit's offsets in texels, x and y of each tap in order.
    std::vector<float> taps;
};

struct DrawRecord
{
    std::string op; // "SetPass", "Begin", "End", "TexCoord2", "MultiTexCoord2" (unit, u, v), "Vertex3"
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // At "SetPass": the active render texture (null for the screen).
    const void* target = nullptr;
};

class EffectTestBench
{
public:
    // Properties whose values each material blit records, and the texture
    // properties every shader of the bench declares (besides "_MainTex"; an
    // entry "name:3D" declares a volume texture).
    // Without recording (benchmarks) the bindings are left as they are.
    explicit EffectTestBench(const std::vector<std::string>& watchedProperties = {},
                             std::vector<std::string> textureProperties = {}, bool record = true);
    ~EffectTestBench();
    EffectTestBench(const EffectTestBench&) = delete;
    EffectTestBench& operator=(const EffectTestBench&) = delete;

    script_world::ScriptWorld& World() { return *m_World; }
    GraphicsCaps& Caps();
    RecordingGfxDevice& Device() { return *m_Device; }

    // A camera on a new game object.
    OrvexEngine::Camera* NewCamera(const char* name = "Effect Camera");
    // A shader of that name with the given number of passes, found by name
    // afterwards; a broken one does not run on the device.
    zembla::Ref<OrvexEngine::Shader> AddShader(const char* name, int passCount);
    zembla::Ref<OrvexEngine::Shader> AddBrokenShader(const char* name);
    // A persistent render texture standing for the camera's rendered image.
    zembla::Ref<OrvexEngine::RenderTexture> SourceImage(int width, int height, int format = 7);

    const std::vector<BlitRecord>& Blits() const;
    const std::vector<DrawRecord>& Draws() const;
    // Forgets the recorded blits and draws, and the device's calls.
    void ClearRecords();
    // The native object of a managed engine object (null for none), for
    // comparing with what the records and the filter lists hold.
    static const void* NativeOf(zembla::Object* object);
    // The components of the camera's final image-filter stage, in the order
    // the stage calls them.
    std::vector<const void*> FinalFilters(OrvexEngine::Camera* camera) const;
    // Whether the final stage's filter of that component turns HDR to LDR.
    bool FilterTransformsToLDR(OrvexEngine::Camera* camera, zembla::Object* component) const;
    // Calls every final-stage filter of the camera with the source and the
    // destination, in order.
    void RunFinalFilters(OrvexEngine::Camera* camera, zembla::Ref<OrvexEngine::RenderTexture> source,
                         zembla::Ref<OrvexEngine::RenderTexture> destination);
    // The colour format a request for the default format (7) gets.
    int DefaultFormat() const;
    // Temporaries taken from the pool and not given back.
    size_t TemporariesInUse() const;

private:
    void DestroyMade();

    std::unique_ptr<script_world::ScriptWorld> m_World;
    std::unique_ptr<RecordingGfxDevice> m_Device;
    void* m_PreviousDevice = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    GameManager* m_PreviousMapper = nullptr;
    std::vector<std::string> m_TextureProperties;
    bool m_Record = true;
    std::vector<int32_t> m_Made;
    std::vector<::Object*> m_Shaders;
};
} // namespace effect_bench
