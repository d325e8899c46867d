#include "Testing/EffectBench/EffectTestBench.h"

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "managed/OrvexEngine/Graphics.h"

#include <cstdio>

namespace effect_bench
{
namespace
{
constexpr const char* kBlitCopy = "OrvexEngine.Graphics::Blit(OrvexEngine.Texture,OrvexEngine.RenderTexture)";
constexpr const char* kBlitMaterial =
    "OrvexEngine.Graphics::Internal_BlitMaterial(OrvexEngine.Texture,OrvexEngine."
    "RenderTexture,OrvexEngine.Material,System.Int32,System.Boolean)";
constexpr const char* kBlitMultiTap =
    "OrvexEngine.Graphics::Internal_BlitMultiTap(OrvexEngine.Texture,OrvexEngine."
    "RenderTexture,OrvexEngine.Material,OrvexEngine.Vector2[])";
constexpr const char* kSetPass = "OrvexEngine.Material::SetPass(System.Int32)";
constexpr const char* kBegin = "OrvexEngine.GL::Begin(System.Int32)";
constexpr const char* kEnd = "OrvexEngine.GL::End()";
constexpr const char* kTexCoord2 = "OrvexEngine.GL::TexCoord2(System.Single,System.Single)";
constexpr const char* kMultiTexCoord2 =
    "OrvexEngine.GL::MultiTexCoord2(System.Int32,System.Single,System.Single)";
constexpr const char* kVertex3 = "OrvexEngine.GL::Vertex3(System.Single,System.Single,System.Single)";

// What the running bench records into; one bench at a time.
struct BenchState
{
    std::vector<BlitRecord> blits;
    std::vector<DrawRecord> draws;
    std::vector<std::pair<std::string, int32_t>> watched;
    std::map<std::string, const void*> originals;
    PlayerServiceHooks::Hook renderOffscreenCameras = nullptr;
    void (*renderDisplayCameras)(int displayIndex) = nullptr;
};
BenchState* s_State = nullptr;

template <class F> F Original(const char* name)
{
    return reinterpret_cast<F>(const_cast<void*>(s_State->originals.at(name)));
}

template <class T> T* Native(zembla::Object* handle)
{
    if (handle == nullptr)
        return nullptr;
    return dynamic_cast<T*>(ScriptingObjectGetCachedPtr(FromManagedObject(handle)));
}

TextureInfo Describe(zembla::Object* handle)
{
    TextureInfo info;
    ::Texture* texture = Native<::Texture>(handle);
    if (texture == nullptr)
        return info;
    info.texture = texture;
    if (::RenderTexture* target = dynamic_cast<::RenderTexture*>(texture))
    {
        info.width = target->GetWidth();
        info.height = target->GetHeight();
        info.format = target->GetColorFormat();
    }
    else
    {
        info.width = texture->GetDataWidth();
        info.height = texture->GetDataHeight();
    }
    return info;
}

void RecordBlit(BlitRecord::Kind kind, OrvexEngine::Texture* source, OrvexEngine::RenderTexture* dest,
                OrvexEngine::Material* mat, int32_t pass)
{
    BlitRecord record;
    record.kind = kind;
    record.source = Describe(source);
    record.destination = Describe(dest);
    record.pass = pass;
    if (::Material* material = Native<::Material>(mat))
    {
        if (::Shader* shader = material->GetShader())
            record.shader = shader->GetName();
        for (const auto& [name, id] : s_State->watched)
        {
            record.floats[name] = material->GetFloat(id);
            const ColorRGBA color = material->GetColor(id);
            record.vectors[name] = {color.r, color.g, color.b, color.a};
            record.textures[name] = material->GetTexture(id);
            const ShaderPropertySheet& sheet = material->GetProperties();
            const int offset = sheet.FindMatrixOffset(id);
            if (offset >= 0)
            {
                const float* values = reinterpret_cast<const float*>(sheet.GetValue(offset));
                record.matrices[name].assign(values, values + 16);
            }
        }
    }
    s_State->blits.push_back(std::move(record));
}

void CopyBlit(OrvexEngine::Texture* source, OrvexEngine::RenderTexture* dest)
{
    RecordBlit(BlitRecord::kCopy, source, dest, nullptr, -1);
    Original<OrvexEngine::Graphics_Blit::Function>(kBlitCopy)(source, dest);
}

void MaterialBlit(OrvexEngine::Texture* source, OrvexEngine::RenderTexture* dest, OrvexEngine::Material* mat,
                  int32_t pass, bool setRT)
{
    RecordBlit(BlitRecord::kMaterial, source, dest, mat, pass);
    Original<OrvexEngine::Graphics_BlitMaterial::Function>(kBlitMaterial)(source, dest, mat, pass, setRT);
}

void MultiTapBlit(OrvexEngine::Texture* source, OrvexEngine::RenderTexture* dest, OrvexEngine::Material* mat,
                  zembla::Array<OrvexEngine::Vector2>* offsets)
{
    RecordBlit(BlitRecord::kMultiTap, source, dest, mat, -1);
    if (offsets != nullptr)
        for (int32_t i = 0; i < offsets->Length(); ++i)
        {
            s_State->blits.back().taps.push_back((*offsets)[i].x);
            s_State->blits.back().taps.push_back((*offsets)[i].y);
        }
    Original<OrvexEngine::Graphics_BlitMultiTap::Function>(kBlitMultiTap)(source, dest, mat, offsets);
}

bool SetPass(OrvexEngine::Material* mat, int32_t pass)
{
    s_State->draws.push_back({"SetPass", static_cast<float>(pass), 0.0f, 0.0f, ::RenderTexture::GetActive()});
    return Original<OrvexEngine::Material_SetPass::Function>(kSetPass)(mat, pass);
}

void Begin(int32_t mode)
{
    s_State->draws.push_back({"Begin", static_cast<float>(mode), 0.0f, 0.0f});
    Original<OrvexEngine::GL_Begin::Function>(kBegin)(mode);
}

void End()
{
    s_State->draws.push_back({"End", 0.0f, 0.0f, 0.0f});
    Original<OrvexEngine::GL_NoArgs::Function>(kEnd)();
}

void TexCoord2(float x, float y)
{
    s_State->draws.push_back({"TexCoord2", x, y, 0.0f});
    Original<OrvexEngine::GL_TexCoord2::Function>(kTexCoord2)(x, y);
}

void MultiTexCoord2(int32_t unit, float x, float y)
{
    s_State->draws.push_back({"MultiTexCoord2", static_cast<float>(unit), x, y});
    Original<OrvexEngine::GL_MultiTexCoord2::Function>(kMultiTexCoord2)(unit, x, y);
}

void Vertex3(float x, float y, float z)
{
    s_State->draws.push_back({"Vertex3", x, y, z});
    Original<OrvexEngine::GL_Vertex3::Function>(kVertex3)(x, y, z);
}

struct Wrapped
{
    const char* name;
    const void* recorder;
};
const Wrapped kWrapped[] = {
    {kBlitCopy, reinterpret_cast<const void*>(&CopyBlit)},
    {kBlitMaterial, reinterpret_cast<const void*>(&MaterialBlit)},
    {kBlitMultiTap, reinterpret_cast<const void*>(&MultiTapBlit)},
    {kSetPass, reinterpret_cast<const void*>(&SetPass)},
    {kBegin, reinterpret_cast<const void*>(&Begin)},
    {kEnd, reinterpret_cast<const void*>(&End)},
    {kTexCoord2, reinterpret_cast<const void*>(&TexCoord2)},
    {kMultiTexCoord2, reinterpret_cast<const void*>(&MultiTexCoord2)},
    {kVertex3, reinterpret_cast<const void*>(&Vertex3)},
};

std::string ShaderText(const char* name, int passCount, const std::vector<std::string>& textures)
{
    std::string text = std::string("Shader \"") + name + "\" {\nProperties {\n";
    // "name:3D" declares a volume texture.
    for (const std::string& texture : textures)
    {
        const size_t colon = texture.find(':');
        if (colon != std::string::npos && texture.substr(colon + 1) == "3D")
        {
            const std::string name = texture.substr(0, colon);
            text += " " + name + " (\"" + name + "\", 3D) = \"\" {}\n";
        }
        else
            text += " " + texture + " (\"" + texture + "\", 2D) = \"white\" {}\n";
    }
    text += "}\nSubShader {\n";
    for (int i = 0; i < passCount; ++i)
        text += " Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } }\n";
    return text + "}\n}\n";
}
} // namespace

EffectTestBench::EffectTestBench(const std::vector<std::string>& watchedProperties,
                                 std::vector<std::string> textureProperties, bool record)
    : m_TextureProperties(std::move(textureProperties)), m_Record(record)
{
    m_TextureProperties.insert(m_TextureProperties.begin(), "_MainTex");
    m_World = std::make_unique<script_world::ScriptWorld>();
    m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
    SetGfxDevice(m_Device.get());
    ::RenderTexture::InitializeSurfaceMap();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.SetDefaults();
    caps.renderTextures = true;
    caps.maxRenderTextureSize = 4096;
    caps.npotRenderTextureLevel = 2;
    caps.shaderLevel = 30;
    caps.renderTextureFormatSupport[kRTFormatARGB32] = true;
    caps.renderTextureFormatSupport[kRTFormatDepth] = true;
    caps.renderTextureFormatSupport[kRTFormatARGBHalf] = true;
    caps.renderTextureFormatSupport[kRTFormatDefault] = true;
    caps.renderTextureFormatSupport[m_Device->GetDefaultRTFormat()] = true;
    caps.renderTextureFormatSupport[m_Device->GetDefaultHDRRTFormat()] = true;
    caps.hasDeferredHDR = true;
    InitializeRenderBufferManager();
    // Cameras render in HDR only without anti-aliasing (in forward rendering).
    OrvexEngine::QualitySettings::set_antiAliasing(0);

    m_Mapper = static_cast<ScriptMapper*>(
        AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
    m_PreviousMapper = GetGameManagerTable().managers[kScriptMapperSlot];
    SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
    // The engine's plain copy goes through this shader.
    AddShader("Hidden/BlitCopy", 1);

    s_State = new BenchState();
    for (const std::string& name : watchedProperties)
        s_State->watched.emplace_back(name,
                                      OrvexEngine::Shader::PropertyToID(zembla::String::FromUtf8(name)));
    // Frames run the scripts but render no camera: a test calls the effects
    // (or the camera's filters) itself, with images of its choosing.
    PlayerServiceHooks& hooks = GetPlayerServiceHooks();
    s_State->renderOffscreenCameras = hooks.renderOffscreenCameras;
    s_State->renderDisplayCameras = hooks.renderDisplayCameras;
    hooks.renderOffscreenCameras = nullptr;
    hooks.renderDisplayCameras = nullptr;
    for (const Wrapped& wrapped : kWrapped)
    {
        if (!m_Record)
            break;
        s_State->originals[wrapped.name] = zembla_resolve_internal_call(wrapped.name);
        RegisterNativeBinding(wrapped.name, wrapped.recorder);
    }
}

EffectTestBench::~EffectTestBench()
{
    for (const Wrapped& wrapped : kWrapped)
    {
        if (!m_Record)
            break;
        RegisterNativeBinding(wrapped.name, s_State->originals.at(wrapped.name));
    }
    PlayerServiceHooks& hooks = GetPlayerServiceHooks();
    hooks.renderOffscreenCameras = s_State->renderOffscreenCameras;
    hooks.renderDisplayCameras = s_State->renderDisplayCameras;
    delete s_State;
    s_State = nullptr;
    ::RenderTexture::SetActive(nullptr);
    m_World.reset();
    DestroyMade();
    CleanupRenderBufferManager();
    // The cached copy material goes with the bench's copy shader.
    if (::Material* copy = GetBlitCopyMaterial())
        DestroyObjectImmediate(copy, 0);
    for (::Object* shader : m_Shaders)
        DestroyObjectImmediate(shader, 0);
    SetGameManagerInSlot(kScriptMapperSlot, m_PreviousMapper);
    DestroyObjectImmediate(m_Mapper, 0);
    ProcessPendingShaderChanges();
    CleanupShaderGlobals();
    ::RenderTexture::CleanupSurfaceMap();
    SetGfxDevice(static_cast<GfxDevice*>(m_PreviousDevice));
    GetGraphicsCaps().SetDefaults();
}

void EffectTestBench::DestroyMade()
{
    for (int32_t instanceID : m_Made)
        if (::Object* object = GetInstanceIDMap()->Find(instanceID))
            DestroyObjectImmediate(object, 0);
    m_Made.clear();
}

GraphicsCaps& EffectTestBench::Caps()
{
    return GetGraphicsCaps();
}

OrvexEngine::Camera* EffectTestBench::NewCamera(const char* name)
{
    return m_World->NewObject(name)->AddComponent<OrvexEngine::Camera>();
}

zembla::Ref<OrvexEngine::Shader> EffectTestBench::AddShader(const char* name, int passCount)
{
    ::Shader* shader = static_cast<::Shader*>(
        AllocateInstanceID(ProduceObjectOfClass<::Shader>(kMemBaseObject, kCreationModeRegister)));
    shader->SetScript(EngineString(ShaderText(name, passCount, m_TextureProperties).c_str()));
    m_Mapper->AddShader(*shader, name);
    m_Shaders.push_back(shader);
    return OrvexEngine::Shader::Find(zembla::String::FromUtf8(name));
}

zembla::Ref<OrvexEngine::Shader> EffectTestBench::AddBrokenShader(const char* name)
{
    ::Shader* shader = static_cast<::Shader*>(
        AllocateInstanceID(ProduceObjectOfClass<::Shader>(kMemBaseObject, kCreationModeRegister)));
    shader->SetScript(EngineString((std::string("Shader \"") + name + "\" { SubShader { Pass {").c_str()));
    m_Mapper->AddShader(*shader, name);
    m_Shaders.push_back(shader);
    return OrvexEngine::Shader::Find(zembla::String::FromUtf8(name));
}

zembla::Ref<OrvexEngine::RenderTexture> EffectTestBench::SourceImage(int width, int height, int format)
{
    zembla::Ref<OrvexEngine::RenderTexture> texture = zembla::New<OrvexEngine::RenderTexture>(
        width, height, 0, static_cast<OrvexEngine::RenderTextureFormat>(format));
    m_Made.push_back(texture->GetInstanceID());
    return texture;
}

const std::vector<BlitRecord>& EffectTestBench::Blits() const
{
    return s_State->blits;
}

const std::vector<DrawRecord>& EffectTestBench::Draws() const
{
    return s_State->draws;
}

void EffectTestBench::ClearRecords()
{
    s_State->blits.clear();
    s_State->draws.clear();
    m_Device->ClearCalls();
}

const void* EffectTestBench::NativeOf(zembla::Object* object)
{
    return Native<::Object>(object);
}

std::vector<const void*> EffectTestBench::FinalFilters(OrvexEngine::Camera* camera) const
{
    std::vector<const void*> components;
    ::Camera* native = Native<::Camera>(camera);
    if (native == nullptr || native->GetImageFilters() == nullptr)
        return components;
    for (const ImageFilter& filter : native->GetImageFilters()->GetFinalFilters())
        components.push_back(filter.component);
    return components;
}

bool EffectTestBench::FilterTransformsToLDR(OrvexEngine::Camera* camera, zembla::Object* component) const
{
    ::Camera* native = Native<::Camera>(camera);
    if (native == nullptr || native->GetImageFilters() == nullptr)
        return false;
    for (const ImageFilter& filter : native->GetImageFilters()->GetFinalFilters())
        if (filter.component == NativeOf(component))
            return filter.transformsToLDR;
    return false;
}

void EffectTestBench::RunFinalFilters(OrvexEngine::Camera* camera,
                                      zembla::Ref<OrvexEngine::RenderTexture> source,
                                      zembla::Ref<OrvexEngine::RenderTexture> destination)
{
    ::Camera* native = Native<::Camera>(camera);
    if (native == nullptr || native->GetImageFilters() == nullptr)
        return;
    ::RenderTexture* from = Native<::RenderTexture>(source.Get());
    ::RenderTexture* to = Native<::RenderTexture>(destination.Get());
    const ImageFilters filters = native->GetImageFilters()->GetFinalFilters();
    for (const ImageFilter& filter : filters)
        filter.function(filter.component, from, to);
}

int EffectTestBench::DefaultFormat() const
{
    return m_Device->GetDefaultRTFormat();
}

size_t EffectTestBench::TemporariesInUse() const
{
    return GetRenderBufferManager().GetInUseCount();
}
} // namespace effect_bench
