#pragma once

// The bench camera image effects are drawn on through the engine itself: the
// OpenGL ES device on the test context with its own capabilities, the
// camera managers of a GLES frame, a script world, and shaders made from the
// records a test hands over (the effects' shaders as the sample Data carries
// them, and the quads' vertex-colour shader). A camera on a script object
// renders a small image of coloured quads at known depths into a target of
// its own; the effects a test puts on the camera's object run in the
// camera's image stage as in a player frame, and the target is read back.
//
// Failures are collected per render, naming the shader and pass at work
// when the device was drawing: an error, assert, warning or exception
// logged, a console line of a program that failed to build, a GL error, a
// pass drawn with another blend than the one its shader declares, a
// temporary left in use and an effect that switched itself off. An error or
// warning logged after the last render fails the running test when the
// bench goes.
//
// One bench at a time; it puts back what it changed. Main thread only.

#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/RenderTexture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace effect_bench
{
// A pass that blends into its target: the shader's name, the pass (-1: every
// pass) and the blend line of its source ("Blend One One").
struct BlendedPass
{
    std::string shader;
    int pass = -1;
    std::string state;
};

using Rgba8 = std::array<uint8_t, 4>;

class EngineEffectBench
{
public:
    static constexpr int kSize = 64;

    EngineEffectBench();
    ~EngineEffectBench();
    EngineEffectBench(const EngineEffectBench&) = delete;
    EngineEffectBench& operator=(const EngineEffectBench&) = delete;

    // Puts the device, the managers and the world in place; false (and
    // nothing changed) where the context is not OpenGL ES 3.
    bool Create();

    // Makes each shader from its record and names it for the script mapper;
    // the blended passes are those the shaders declare.
    void AddShaders(const std::vector<std::vector<uint8_t>>& records, std::vector<BlendedPass> blended);
    // A shader of the bench by name, as scripts find it.
    zembla::Ref<OrvexEngine::Shader> FindShader(const char* name) const;
    // Draws the quads with this shader (by name) from now on.
    void SetQuadShader(const char* name);

    script_world::ScriptWorld& World() { return *m_World; }
    // The camera: orthographic, one world unit a pixel, looking down +z from
    // the origin (near 1, far 21), clearing to the background colour.
    OrvexEngine::Camera* Camera() { return m_Camera; }
    void SetBackground(float r, float g, float b, float a = 1.0f);
    void SetHDR(bool hdr);
    // A perspective camera of that vertical field of view from now on; the
    // quads added after it keep their pixels at their distance.
    void SetPerspective(float fieldOfViewDegrees);

    // A quad over pixels [x0, x1) × [y0, y1) (from the bottom left) of one
    // colour, at distance z before the camera.
    void AddQuad(int x0, int y0, int x1, int y1, const std::array<float, 4>& color, float z);
    // The same quad as a transparent one (drawn after the opaque image
    // stage), in the colour with its alpha.
    void AddTransparentQuad(int x0, int y0, int x1, int y1, const std::array<float, 4>& color, float z);

    // A quad of one colour at four world corners (in drawing order), with
    // the normal its vertices carry.
    void AddWorldQuad(const std::array<std::array<float, 3>, 4>& corners, const std::array<float, 3>& normal,
                      const std::array<float, 4>& color);

    // An effect script on the camera's object (awake at once, started by the
    // next render).
    template <class T> T* AddEffect()
    {
        T* effect = m_World->AddScript<T>(m_Camera->get_gameObject());
        m_Effects.push_back(effect);
        return effect;
    }

    // Runs one frame of the world and renders the camera; answers the
    // target's pixels, row by row from the bottom. The frame's failures are
    // in Failures().
    std::vector<Rgba8> Render();
    // Renders the camera once with no checks and no read-back: the frame a
    // benchmark times (after a checked Render() has started the effects).
    void RenderCamera();
    // Takes the effects off the camera's object (destroyed at once).
    void RemoveEffects();
    // Forgets the device's cached GL state: after GL calls of a caller's own
    // on the same context.
    void InvalidateDeviceState();

    // The pixels of a render texture a test drew into, row by row from the
    // bottom.
    std::vector<Rgba8> ReadTexture(OrvexEngine::RenderTexture* texture);
    // The failures of the shaders' loading and of the latest render, each
    // naming what failed.
    const std::vector<std::string>& Failures() const { return m_Failures; }
    // One text of them for a test's message.
    std::string FailureText() const;
    // The shader passes drawn so far ("name/pass").
    const std::vector<std::string>& DrawnPasses() const { return m_DrawnPasses; }

    // Called by the bench's draw hooks: what the device did for one draw of
    // the shader's pass.
    void CheckDraw(const std::string& shader, int pass);

private:
    struct Impl;
    void AddQuadObject(int x0, int y0, int x1, int y1, const std::array<float, 4>& color, float z,
                       bool transparent);
    void AddMeshObject(const std::array<std::array<float, 3>, 4>& corners, const std::array<float, 3>& normal,
                       const std::array<float, 4>& color, float z, bool transparent);
    void CheckLogAndConsole(const std::string& where);
    // The console lines of programs that failed and the errors and warnings
    // logged since the last look.
    std::vector<std::string> TakeNewFailures();

    std::unique_ptr<Impl> m_Impl;
    std::unique_ptr<script_world::ScriptWorld> m_World;
    OrvexEngine::Camera* m_Camera = nullptr;
    float m_FieldOfView = 0.0f;
    std::vector<zembla::Object*> m_Effects;
    std::vector<BlendedPass> m_Blended;
    std::vector<std::string> m_LoadFailures;
    std::vector<std::string> m_Failures;
    std::vector<std::string> m_DrawnPasses;
};
} // namespace effect_bench
