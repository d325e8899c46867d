#pragma once

// The lit part of the sample scene (Tools/SampleData/SampleData.h): the lit
// quad with its material and shader, the directional light, the point light
// with a halo, and the render settings whose flat ambient the quad's SH holds.

#include "Testing/Graphics/ShaderFixtureWriter.h"

class LiveObjectFileWriter;
class OwnedObjects;

// The lit quad's shader: one forward-base pass (no culling) whose program, in
// GLSL ES 3 and the same in GLSL ES 1.00, gives each vertex its colour times
// max(0, N.L) x "_LightColor0" plus the SH ambient of "orvex_SHAr" to
// "orvex_SHC" at N, with N the normal in world space and L
// "_WorldSpaceLightPos0".xyz.
ShaderFixture MakeSampleLitShader();

// Adds the lit objects, their assets and the render settings to the scene's writer.
void AddSampleLights(OwnedObjects& owned, LiveObjectFileWriter& writer);
