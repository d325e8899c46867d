/*
 * Renders a camera with image effects on a small target and collects whatever goes wrong, draw by
 * draw. Create replaces six native bindings with hooks that forward to the functions kept in
 * s_Originals and then call CheckDraw on the bench in s_Bench. CheckDraw compares the live GL
 * blend state with the declared passes and gathers new console lines, log messages and GL errors.
 * TakeNewFailures feeds all those reports and moves two read marks, so a message is charged to the
 * first look that finds it. Shaders come first, then the quad shader, then quads, then Render. The
 * destructor undoes Create step by step.
 */
#include "Testing/EffectBench/EngineEffectBench.h"

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/tests/CameraFrameGLES.h"
#include "Runtime/Gfx/GLES/tests/ScreenTestSupportGLES.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/EffectBench/EffectTestBench.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/RenderTexture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace effect_bench
{
namespace
{
// These strings are keys: Create uses them both to look up the present function and to register
// the hook, so each must match the binding's full signature text, parameter types included.
constexpr const char* kBlitCopy = "OrvexEngine.Graphics::Blit(OrvexEngine.Texture,OrvexEngine.RenderTexture)";
constexpr const char* kBlitMaterial =
    "OrvexEngine.Graphics::Internal_BlitMaterial(OrvexEngine.Texture,OrvexEngine."
    "RenderTexture,OrvexEngine.Material,System.Int32,System.Boolean)";
constexpr const char* kBlitMultiTap =
    "OrvexEngine.Graphics::Internal_BlitMultiTap(OrvexEngine.Texture,OrvexEngine."
    "RenderTexture,OrvexEngine.Material,OrvexEngine.Vector2[])";
constexpr const char* kSetPass = "OrvexEngine.Material::SetPass(System.Int32)";
constexpr const char* kEnd = "OrvexEngine.GL::End()";
constexpr const char* kDrawIndirect =
    "OrvexEngine.Graphics::DrawProceduralIndirect(OrvexEngine.MeshTopology,OrvexEngine.ComputeBuffer,System.Int32)";

// The bindings the bench wraps, in the order of kWrapped.
enum Hooked
{
    kHookBlitCopy,
    kHookBlitMaterial,
    kHookBlitMultiTap,
    kHookSetPass,
    kHookEnd,
    kHookDrawIndirect,
    // Not a binding but the number of them; it sizes s_Originals and bounds the loops that install
    // and remove the hooks.
    kHookCount
};

// The hooks are plain functions with no argument to carry a bench, so they reach it here. Create
// sets it and the destructor clears it, which is why two benches cannot overlap.
EngineEffectBench* s_Bench = nullptr;
// The wrapped bindings' own functions, by Hooked.
std::array<const void*, kHookCount> s_Originals{};
// Off while RenderCamera renders a frame a benchmark times: the hooks then
// only forward to the bindings, and the frame does the product's work alone.
bool s_Checking = true;
// The shader and pass of the latest SetPass, for the immediate draws after it.
std::string s_PassShader;
// Stays -1 until a checked SetPass has run; End and DrawIndirect skip their check while it is
// negative, as they would have no pass to name.
int s_PassIndex = -1;

// F has to be the exact function type of the binding at that index, because the stored pointer has
// lost its type and calling it through another signature is undefined.
template <class F> F Original(Hooked which)
{
    return reinterpret_cast<F>(const_cast<void*>(s_Originals[which]));
}

// Asked after the original has run in the drawing hooks, so turning checks off never suppresses a
// draw.
bool Checking()
{
    return s_Bench != nullptr && s_Checking;
}

::Material* NativeMaterial(OrvexEngine::Material* material)
{
    if (material == nullptr)
        return nullptr;
    // A managed material whose native object is gone has a null cached pointer; dynamic_cast of
    // null is null, so callers have one case to test.
    return dynamic_cast<::Material*>(ScriptingObjectGetCachedPtr(FromManagedObject(material)));
}

// Gives a printable name in every case, so a draw without material or shader still shows up in the
// failures and in DrawnPasses as "(no shader)".
std::string ShaderOf(OrvexEngine::Material* material)
{
    ::Material* native = NativeMaterial(material);
    ::Shader* shader = native != nullptr ? native->GetShader() : nullptr;
    return shader != nullptr ? std::string(shader->GetName()) : std::string("(no shader)");
}

// The pass a blit's -1 ends on: the shader's last.
int LastPass(OrvexEngine::Material* material, int pass)
{
    // A pass of 0 or more is kept. With -1 and a shader of three passes the result is 2, the pass
    // whose blend state is still set when the blit returns. Without a native material the negative
    // number goes through unchanged.
    if (pass >= 0)
        return pass;
    ::Material* native = NativeMaterial(material);
    return native != nullptr ? native->GetPassCount() - 1 : pass;
}

// This binding takes no material, so the draw is filed under the fixed name "Hidden/BlitCopy" and
// pass 0. With a null source the call is still forwarded but not checked.
void CopyBlit(OrvexEngine::Texture* source, OrvexEngine::RenderTexture* dest)
{
    Original<OrvexEngine::Graphics_Blit::Function>(kHookBlitCopy)(source, dest);
    if (Checking() && source != nullptr)
        s_Bench->CheckDraw("Hidden/BlitCopy", 0);
}

// The check follows the forwarded call because CheckDraw reads the blend state and errors the draw
// has left in the context. For a blit over several passes that means one check, on the last pass.
void MaterialBlit(OrvexEngine::Texture* source, OrvexEngine::RenderTexture* dest, OrvexEngine::Material* mat,
                  int32_t pass, bool setRT)
{
    Original<OrvexEngine::Graphics_BlitMaterial::Function>(kHookBlitMaterial)(source, dest, mat, pass, setRT);
    if (Checking())
        s_Bench->CheckDraw(ShaderOf(mat), LastPass(mat, pass));
}

// The binding has no pass argument, so the check names pass 0.
void MultiTapBlit(OrvexEngine::Texture* source, OrvexEngine::RenderTexture* dest, OrvexEngine::Material* mat,
                  zembla::Array<OrvexEngine::Vector2>* offsets)
{
    Original<OrvexEngine::Graphics_BlitMultiTap::Function>(kHookBlitMultiTap)(source, dest, mat, offsets);
    if (Checking())
        s_Bench->CheckDraw(ShaderOf(mat), 0);
}

// Draws nothing itself, so it only notes what the next End or DrawIndirect will be checked
// against. The note is made whatever the binding returns.
bool SetPass(OrvexEngine::Material* mat, int32_t pass)
{
    if (Checking())
    {
        s_PassShader = ShaderOf(mat);
        s_PassIndex = pass;
    }
    return Original<OrvexEngine::Material_SetPass::Function>(kHookSetPass)(mat, pass);
}

// The immediate-mode geometry is complete once the original End has returned, so the check comes
// after it and uses the names SetPass left behind.
void End()
{
    Original<OrvexEngine::GL_NoArgs::Function>(kHookEnd)();
    if (Checking() && s_PassIndex >= 0)
        s_Bench->CheckDraw(s_PassShader, s_PassIndex);
}

// An indirect draw of procedural geometry draws with the pass SetPass made
// current.
void DrawIndirect(int32_t topology, OrvexEngine::ComputeBuffer* arguments, int32_t offset)
{
    Original<OrvexEngine::Graphics_DrawProceduralIndirect::Function>(kHookDrawIndirect)(topology, arguments,
                                                                                        offset);
    if (Checking() && s_PassIndex >= 0)
        s_Bench->CheckDraw(s_PassShader, s_PassIndex);
}

// One row per binding: the key it is registered under and the hook that takes its place.
struct Wrapped
{
    const char* name;
    const void* hook;
};
const Wrapped kWrapped[] = {
    {kBlitCopy, reinterpret_cast<const void*>(&CopyBlit)},
    {kBlitMaterial, reinterpret_cast<const void*>(&MaterialBlit)},
    {kBlitMultiTap, reinterpret_cast<const void*>(&MultiTapBlit)},
    {kSetPass, reinterpret_cast<const void*>(&SetPass)},
    {kEnd, reinterpret_cast<const void*>(&End)},
    {kDrawIndirect, reinterpret_cast<const void*>(&DrawIndirect)},
};
// Catches a row missing from the table or the enum. It compares counts alone, so two rows in the
// wrong order would still compile and make hooks forward to each other's functions.
static_assert(std::size(kWrapped) == kHookCount);

// The words are those of a shader's Blend line, since CheckDraw compares the results as text. A
// factor outside the list, such as GL_SRC_ALPHA_SATURATE, gives "?" and so cannot equal a declared
// state written with real factor names.
const char* FactorName(GLint factor)
{
    switch (factor)
    {
    case GL_ZERO:
        return "Zero";
    case GL_ONE:
        return "One";
    case GL_SRC_COLOR:
        return "SrcColor";
    case GL_ONE_MINUS_SRC_COLOR:
        return "OneMinusSrcColor";
    case GL_DST_COLOR:
        return "DstColor";
    case GL_ONE_MINUS_DST_COLOR:
        return "OneMinusDstColor";
    case GL_SRC_ALPHA:
        return "SrcAlpha";
    case GL_ONE_MINUS_SRC_ALPHA:
        return "OneMinusSrcAlpha";
    case GL_DST_ALPHA:
        return "DstAlpha";
    case GL_ONE_MINUS_DST_ALPHA:
        return "OneMinusDstAlpha";
    default:
        return "?";
    }
}

// The blend the context draws with now, as a shader's blend line says it.
std::string CurrentBlend()
{
    // Disabled blending is reported before any factor is read, because GL keeps the factors while
    // blending is off. Enabled with GL_ONE and GL_ONE the text is "Blend One One". The RGB factors
    // alone are read, so separate alpha factors do not appear.
    if (glIsEnabled(GL_BLEND) == GL_FALSE)
        return "no blending";
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    return std::string("Blend ") + FactorName(source) + " " + FactorName(destination);
}

// The pass a failed program's dump names: the sample Data's pass programs
// carry their pass as "#define PASS n" after the version line.
int PassNamedIn(const std::string& line)
{
    // "#define PASS 3" gives 3 and a line without the text gives -1, so 0 remains a valid pass and
    // callers test for 0 or more.
    const std::string define = "#define PASS ";
    const size_t at = line.find(define);
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + define.size());
}

// The order matters: AddShaders takes the second text, by its index, as the line that ends one
// program's report.
const char* const kConsoleFailures[] = {"Shader compilation failed",
                                        "Creation of internal variant of shader"};
} // namespace

// Members are destroyed in reverse order, so the screen, declared first, outlives the managers
// that were installed on its device.
struct EngineEffectBench::Impl
{
    ScreenGLES screen{kSize, true};
    CameraFrameManagers managers;
    // Set once Create is past its early return; without it the destructor has nothing to put back.
    bool created = false;
    ::RenderTexture* target = nullptr;
    // Shaders, materials and meshes in the order they were made. The destructor walks it
    // backwards, so a material goes before the shader it was created from.
    std::vector<::Object*> assets;
    std::vector<::GameObject*> quads;
    ::Material* quadMaterial = nullptr;
    ::Material* transparentMaterial = nullptr;
    std::unique_ptr<ConsoleCapture> console;
    // Length of the console text already looked at, in characters; logSeen is the same mark as an
    // index into the captured messages.
    size_t consoleSeen = 0;
    std::unique_ptr<LogCapture> log;
    size_t logSeen = 0;
    // The player loop's two render hooks as Create found them, for the destructor to put back.
    PlayerServiceHooks::Hook renderOffscreenCameras = nullptr;
    void (*renderDisplayCameras)(int displayIndex) = nullptr;
};

EngineEffectBench::EngineEffectBench() : m_Impl(std::make_unique<Impl>()) {}

bool EngineEffectBench::Create()
{
    // The screen is tried last, once the context is known to be version 3 or later. A false here
    // leaves created false, and the destructor then returns at once.
    if (GetGLESTestContext() == nullptr || GetGLESTestContextMajorVersion() < 3 || !m_Impl->screen.Create())
        return false;
    Impl& impl = *m_Impl;
    impl.created = true;
    impl.managers.Install(&impl.screen.Device(), kSize);
    // Both captures start before the script world is made, so messages from setting it up are
    // found by the first look.
    impl.console = std::make_unique<ConsoleCapture>();
    impl.log = std::make_unique<LogCapture>();
    m_World = std::make_unique<script_world::ScriptWorld>();
    // The camera draws into single-sampled targets (and in HDR when asked).
    OrvexEngine::QualitySettings::set_antiAliasing(0);
    // Frames run the scripts; the bench renders its camera itself.
    PlayerServiceHooks& hooks = GetPlayerServiceHooks();
    impl.renderOffscreenCameras = hooks.renderOffscreenCameras;
    impl.renderDisplayCameras = hooks.renderDisplayCameras;
    hooks.renderOffscreenCameras = nullptr;
    hooks.renderDisplayCameras = nullptr;
    s_Bench = this;
    for (int which = 0; which < kHookCount; ++which)
    {
        // The present function is stored before the hook takes over its name, since the hook
        // forwards to whatever stands in s_Originals. s_Bench is already set, so a hook that fires
        // from here on finds its bench.
        s_Originals[which] = zembla_resolve_internal_call(kWrapped[which].name);
        RegisterNativeBinding(kWrapped[which].name, kWrapped[which].hook);
    }

    impl.target = MakeFrameTarget(kSize);
    impl.target->Create();
    m_Camera = m_World->NewObject("Effect Camera")->AddComponent<OrvexEngine::Camera>();
    auto* camera = static_cast<::Camera*>(const_cast<void*>(EffectTestBench::NativeOf(m_Camera)));
    camera->SetOrthographic(true);
    // The orthographic size is half the view's height: 32 units for 64 pixels, which makes one
    // world unit one pixel. AddQuadObject relies on this for its scale of 1.
    camera->SetOrthographicSize(kSize / 2.0f);
    camera->SetNear(1.0f);
    camera->SetFar(21.0f);
    camera->SetRenderingPath(::Camera::kRenderPathForward);
    camera->SetClearFlags(::Camera::kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f));
    camera->SetTargetTexture(impl.target);
    return true;
}

EngineEffectBench::~EngineEffectBench()
{
    Impl& impl = *m_Impl;
    if (!impl.created)
        return;
    // The bindings go back first, so nothing drawn during the rest of the teardown reaches a bench
    // that is half gone.
    for (int which = 0; which < kHookCount; ++which)
        RegisterNativeBinding(kWrapped[which].name, s_Originals[which]);
    s_Originals.fill(nullptr);
    s_Bench = nullptr;
    PlayerServiceHooks& hooks = GetPlayerServiceHooks();
    hooks.renderOffscreenCameras = impl.renderOffscreenCameras;
    hooks.renderDisplayCameras = impl.renderDisplayCameras;

    // The camera lets go of the target before the target is destroyed below. The null test covers
    // a camera whose native object no longer exists.
    if (auto* camera = static_cast<::Camera*>(const_cast<void*>(EffectTestBench::NativeOf(m_Camera))))
    {
        camera->SetTargetTexture(nullptr);
        camera->GetRenderLoop()->ReleaseRenderTextures();
    }
    GetCameraRenderRegistry().SetCurrentCamera(nullptr);
    ::RenderTexture::SetActive(nullptr);
    // These are plain pointers to scripts in the world, so they are dropped before the world ends.
    m_Effects.clear();
    m_World.reset();
    // The quads' objects refer to meshes and materials in assets, so they are destroyed before
    // those.
    for (::GameObject* quad : impl.quads)
        DestroyObjectImmediate(quad, 0);
    DestroyObjectImmediate(impl.target, 0);
    GetRenderBufferManager().ReleaseAll();
    CleanupRenderBufferManager();
    // The blit copy material is not in assets, so the loop below would miss it.
    if (::Material* copy = GetBlitCopyMaterial())
        DestroyObjectImmediate(copy, 0);
    for (auto it = impl.assets.rbegin(); it != impl.assets.rend(); ++it)
        DestroyObjectImmediate(*it, 0);
    impl.managers.Restore();
    // What a render reported was handed to the test as failures; what came
    // after the last look fails the test here. The bench's captures then end
    // without failing it again.
    for (const std::string& failure : TakeNewFailures())
        ADD_FAILURE() << "after the bench's last render: " << failure;
    // Each message is declared as expected with the number of times it was logged, which settles
    // the capture's account before it closes.
    for (const CapturedLogMessage& message : impl.log->Messages())
        impl.log->Expect(message.message.c_str(), impl.log->Count(message.message.c_str()));
    impl.log.reset();
    impl.console.reset();
}

void EngineEffectBench::AddShaders(const std::vector<std::vector<uint8_t>>& records,
                                   std::vector<BlendedPass> blended)
{
    for (const std::vector<uint8_t>& record : records)
    {
        ::Shader* shader = ProduceShaderFromRecord(record);
        // A bad record becomes a load failure and the loop goes on, so the remaining shaders are
        // still made and every later render reports it.
        if (shader == nullptr)
        {
            m_LoadFailures.push_back("a shader record does not read");
            continue;
        }
        m_Impl->assets.push_back(shader);
        m_Impl->managers.mapper->AddShader(*shader, shader->GetName());
        // The device builds the programs as the shader loads; a program that
        // fails is dumped on the console with its source, which names its pass.
        const std::string name = shader->GetName();
        const std::string console = m_Impl->console->text();
        // substr throws when its start lies past the end, hence the min with the text's present
        // length.
        std::istringstream lines(console.substr(std::min(m_Impl->consoleSeen, console.size())));
        int pass = -1;
        std::vector<std::string> failures;
        for (std::string line; std::getline(lines, line);)
        {
            if (PassNamedIn(line) >= 0)
                pass = PassNamedIn(line);
            // Failure lines are held back until the pass is known. Given "#define PASS 2", then
            // "Shader compilation failed", then "Creation of internal variant of shader", the last
            // line closes the program and both failure lines are filed under pass 2. Clearing the
            // list and the pass then keeps the next program from inheriting them.
            for (const char* failure : kConsoleFailures)
                if (line.find(failure) != std::string::npos)
                    failures.push_back(line);
            if (line.find(kConsoleFailures[1]) != std::string::npos)
            {
                const std::string where = pass >= 0 ? "shader '" + name + "' pass " + std::to_string(pass)
                                                    : "loading shader '" + name + "'";
                for (const std::string& failure : failures)
                    m_LoadFailures.push_back(where + ": " + failure);
                failures.clear();
                pass = -1;
            }
        }
        // The mark moves before TakeNewFailures is called below, otherwise the same console lines
        // would be reported a second time without their pass.
        m_Impl->consoleSeen = console.size();
        // Lines left over had no closing line after them, so they are filed under the shader
        // alone.
        for (const std::string& failure : failures)
            m_LoadFailures.push_back("loading shader '" + name + "': " + failure);
        for (const std::string& failure : TakeNewFailures())
            m_LoadFailures.push_back("loading shader '" + name + "': " + failure);
    }
    m_Blended.insert(m_Blended.end(), blended.begin(), blended.end());
    // Makes load failures visible before the first render; Render starts its own list from the
    // same copy.
    m_Failures = m_LoadFailures;
}

zembla::Ref<OrvexEngine::Shader> EngineEffectBench::FindShader(const char* name) const
{
    return OrvexEngine::Shader::Find(zembla::String::FromUtf8(name));
}

void EngineEffectBench::SetQuadShader(const char* name)
{
    ::Shader* shader = m_Impl->managers.mapper->FindShader(name);
    if (shader == nullptr)
    {
        m_Failures.push_back(std::string("no quad shader '") + name + "'");
        return;
    }
    // Two materials share the shader, and the custom queue on the second is what sets transparent
    // quads apart. Quads that exist already keep the material they were given.
    m_Impl->quadMaterial = ::Material::CreateMaterial(*shader, 0);
    m_Impl->assets.push_back(m_Impl->quadMaterial);
    m_Impl->transparentMaterial = ::Material::CreateMaterial(*shader, 0);
    m_Impl->transparentMaterial->SetCustomRenderQueue(3000);
    m_Impl->assets.push_back(m_Impl->transparentMaterial);
}

void EngineEffectBench::SetBackground(float r, float g, float b, float a)
{
    auto* camera = static_cast<::Camera*>(const_cast<void*>(EffectTestBench::NativeOf(m_Camera)));
    camera->SetBackgroundColor(ColorRGBA(r, g, b, a));
}

void EngineEffectBench::SetHDR(bool hdr)
{
    auto* camera = static_cast<::Camera*>(const_cast<void*>(EffectTestBench::NativeOf(m_Camera)));
    camera->SetHDR(hdr);
}

void EngineEffectBench::SetPerspective(float fieldOfViewDegrees)
{
    auto* camera = static_cast<::Camera*>(const_cast<void*>(EffectTestBench::NativeOf(m_Camera)));
    camera->SetOrthographic(false);
    camera->SetFov(fieldOfViewDegrees);
    // Kept for AddQuadObject, which sizes later quads by it. Zero means the camera is still
    // orthographic.
    m_FieldOfView = fieldOfViewDegrees;
}

void EngineEffectBench::AddQuad(int x0, int y0, int x1, int y1, const std::array<float, 4>& color, float z)
{
    AddQuadObject(x0, y0, x1, y1, color, z, false);
}

void EngineEffectBench::AddTransparentQuad(int x0, int y0, int x1, int y1, const std::array<float, 4>& color,
                                           float z)
{
    AddQuadObject(x0, y0, x1, y1, color, z, true);
}

void EngineEffectBench::AddQuadObject(int x0, int y0, int x1, int y1, const std::array<float, 4>& color,
                                      float z, bool transparent)
{
    // World x and y are pixels from the frame's middle (at the quad's
    // distance, for a perspective camera).
    const float half = kSize / 2.0f;
    // World units per pixel at distance z. With a 90 degree field and z = 10, half the view is 10
    // units high, so a pixel is 10 / 32 = 0.3125 and x0 = 0 lands at -10. Orthographic, the unit
    // is 1 and x0 = 0 lands at -32.
    const float unit =
        m_FieldOfView > 0.0f ? z * std::tan(m_FieldOfView * 0.5f * 3.14159265f / 180.0f) / half : 1.0f;
    const float left = (static_cast<float>(x0) - half) * unit, right = (static_cast<float>(x1) - half) * unit;
    const float bottom = (static_cast<float>(y0) - half) * unit, top = (static_cast<float>(y1) - half) * unit;
    AddMeshObject({{{left, bottom, 0.0f}, {right, bottom, 0.0f}, {right, top, 0.0f}, {left, top, 0.0f}}},
                  {0.0f, 0.0f, -1.0f}, color, z, transparent);
}

void EngineEffectBench::AddWorldQuad(const std::array<std::array<float, 3>, 4>& corners,
                                     const std::array<float, 3>& normal, const std::array<float, 4>& color)
{
    // With z = 0 the object sits at the origin, so the corners are world positions as they stand.
    AddMeshObject(corners, normal, color, 0.0f, false);
}

void EngineEffectBench::AddMeshObject(const std::array<std::array<float, 3>, 4>& corners,
                                      const std::array<float, 3>& normal, const std::array<float, 4>& color,
                                      float z, bool transparent)
{
    Impl& impl = *m_Impl;
    ::Material* material = transparent ? impl.transparentMaterial : impl.quadMaterial;
    // Materials exist only after SetQuadShader has found its shader; a quad added before that is
    // reported and not made.
    if (material == nullptr)
    {
        m_Failures.push_back("a quad added before the quad shader");
        return;
    }
    Mesh* mesh = static_cast<Mesh*>(
        AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
    impl.assets.push_back(mesh);
    Vector3f positions[4];
    Vector3f normals[4];
    for (int i = 0; i < 4; ++i)
    {
        positions[i] = Vector3f(corners[i][0], corners[i][1], corners[i][2]);
        normals[i] = Vector3f(normal[0], normal[1], normal[2]);
    }
    const ColorRGBA colour(color[0], color[1], color[2], color[3]);
    const ColorRGBA colors[4] = {colour, colour, colour, colour};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetColors(colors, 4);
    // Two triangles sharing the diagonal from corner 0 to corner 2, so the corners must run around
    // the outline and not across it.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
    mesh->RecalculateBounds();
    mesh->UploadToGfxDevice();

    ::GameObject& object = CreateGameObject("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    impl.quads.push_back(&object);
    // The vertices hold x and y with the depth left to the object's position, except for world
    // quads, which carry their own depth and pass z as 0.
    object.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, z));
    static_cast<MeshFilter*>(object.FindComponentByExactClassID(MeshFilter::kClassID))->SetSharedMesh(mesh);
    auto& renderer = *static_cast<MeshRenderer*>(object.FindComponentByExactClassID(MeshRenderer::kClassID));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material->GetInstanceID(), 0);
}

std::vector<Rgba8> EngineEffectBench::Render()
{
    Impl& impl = *m_Impl;
    // A shader that failed to load fails every render.
    m_Failures = m_LoadFailures;
    m_World->Step();
    CheckLogAndConsole("the frame's scripts");
    // Counted after the scripts' step, so the comparison below covers the camera's render alone.
    const size_t inUse = GetRenderBufferManager().GetInUseCount();
    auto* camera = static_cast<::Camera*>(const_cast<void*>(EffectTestBench::NativeOf(m_Camera)));
    // glGetError clears the flag it returns and several may be set, so it is called until none is
    // left. Otherwise an older error would be charged to this render.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // As a script's render: into the camera's target.
    camera->Render(::kRenderFlagSetRenderTarget);
    CheckLogAndConsole("the camera's render");
    // Errors raised up to the last checked draw were already taken by CheckDraw, so this finds
    // what came after it.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        m_Failures.push_back("GL error " + std::to_string(error) + " after the render");
    if (GetRenderBufferManager().GetInUseCount() != inUse)
        m_Failures.push_back(std::to_string(GetRenderBufferManager().GetInUseCount() - inUse) +
                             " temporaries left in use");
    for (zembla::Object* effect : m_Effects)
        if (!static_cast<OrvexEngine::Behaviour*>(effect)->get_enabled())
            m_Failures.push_back(std::string("the effect ") + effect->GetManagedClass()->name +
                                 " switched itself off");

    // 64 × 64 entries of four bytes in one contiguous block, which lets the capture write straight
    // through the first entry's pointer.
    std::vector<Rgba8> pixels(static_cast<size_t>(kSize) * kSize);
    ::RenderTexture::SetActive(impl.target);
    if (!impl.screen.Device().CaptureScreenshot(0, 0, kSize, kSize, pixels.front().data()))
        m_Failures.push_back("the target does not read back");
    ::RenderTexture::SetActive(nullptr);
    return pixels;
}

// The world is not stepped here, so scripts do not advance. Checks are off for this one call and
// back on after it, and failures from the last Render stay as they were.
void EngineEffectBench::RenderCamera()
{
    auto* camera = static_cast<::Camera*>(const_cast<void*>(EffectTestBench::NativeOf(m_Camera)));
    s_Checking = false;
    camera->Render(::kRenderFlagSetRenderTarget);
    s_Checking = true;
}

void EngineEffectBench::RemoveEffects()
{
    // The objects are destroyed before the list is cleared, because Render follows these pointers
    // to ask each effect whether it is enabled.
    for (zembla::Object* effect : m_Effects)
        OrvexEngine::Object::DestroyImmediate(static_cast<OrvexEngine::Object*>(effect));
    m_Effects.clear();
}

void EngineEffectBench::InvalidateDeviceState()
{
    m_Impl->screen.Device().InvalidateState();
}

std::vector<Rgba8> EngineEffectBench::ReadTexture(OrvexEngine::RenderTexture* texture)
{
    auto* native = static_cast<::RenderTexture*>(const_cast<void*>(EffectTestBench::NativeOf(texture)));
    // A texture without a native object gives an empty vector, so callers should look at the size
    // before indexing.
    if (native == nullptr)
        return {};
    std::vector<Rgba8> pixels(static_cast<size_t>(native->GetWidth()) * native->GetHeight());
    ::RenderTexture* active = ::RenderTexture::GetActive();
    ::RenderTexture::SetActive(native);
    m_Impl->screen.Device().CaptureScreenshot(0, 0, native->GetWidth(), native->GetHeight(),
                                              pixels.front().data());
    ::RenderTexture::SetActive(active);
    return pixels;
}

std::string EngineEffectBench::FailureText() const
{
    std::string text;
    for (const std::string& failure : m_Failures)
        text += failure + "\n";
    return text;
}

// Files everything noticed since the previous look under this draw, so the order of calls decides
// which pass gets the blame.
void EngineEffectBench::CheckDraw(const std::string& shader, int pass)
{
    const std::string where = "shader '" + shader + "' pass " + std::to_string(pass);
    const std::string name = shader + "/" + std::to_string(pass);
    // Each shader and pass is listed once, in the order first drawn, as in "Hidden/BlitCopy/0".
    if (std::find(m_DrawnPasses.begin(), m_DrawnPasses.end(), name) == m_DrawnPasses.end())
        m_DrawnPasses.push_back(name);
    CheckLogAndConsole(where);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        m_Failures.push_back(where + ": GL error " + std::to_string(error));
    // A pass nobody declared must draw without blending. The loop does not stop at a match, so
    // where an entry for -1 and one for the exact pass both fit, the later one in the list wins.
    std::string expected = "no blending";
    for (const BlendedPass& blended : m_Blended)
        if (blended.shader == shader && (blended.pass == -1 || blended.pass == pass))
            expected = blended.state;
    const std::string actual = CurrentBlend();
    if (actual != expected)
        m_Failures.push_back(where + ": drawn with " + actual + ", its source says " + expected);
}

void EngineEffectBench::CheckLogAndConsole(const std::string& where)
{
    for (const std::string& line : TakeNewFailures())
        m_Failures.push_back(where + ": " + line);
}

std::vector<std::string> EngineEffectBench::TakeNewFailures()
{
    Impl& impl = *m_Impl;
    std::vector<std::string> failures;
    const std::string console = impl.console->text();
    // With 500 characters seen and 620 captured, the last 120 are searched. The mark moves at
    // once, so no line is handed out twice.
    if (console.size() > impl.consoleSeen)
    {
        std::istringstream lines(console.substr(impl.consoleSeen));
        impl.consoleSeen = console.size();
        for (std::string line; std::getline(lines, line);)
            for (const char* failure : kConsoleFailures)
                if (line.find(failure) != std::string::npos)
                    failures.push_back(line);
    }
    const std::vector<CapturedLogMessage> messages = impl.log->Messages();
    // Everything that is not a plain log message counts, which takes in warnings as well as
    // errors, asserts and exceptions.
    for (size_t i = impl.logSeen; i < messages.size(); ++i)
        if (messages[i].logType != kLogTypeLog)
            failures.push_back("logged " + messages[i].message);
    impl.logSeen = messages.size();
    return failures;
}
} // namespace effect_bench
