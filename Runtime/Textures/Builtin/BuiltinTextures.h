#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class Texture2D;
class Cubemap;
class Texture3D;
struct TexEnv;

// The textures the engine makes in code at start-up: constant colours, the
// flat normal map, lookup tables, the random-rotation noise, the dither
// masks and the default texture of each dimension. Created once (later calls
// do nothing), never saved or destroyed; the device's builtin texture table
// and the default-texture tables of the shader lookup are filled from them.
// Main thread only.
void InitBuiltinTextures();
// The post-initialise hook of the render settings (class 104): runs
// InitBuiltinTextures when a graphics device exists, so programs that bring
// the object model up without one (tools, most tests) make no textures.
void InitBuiltinTexturesAtStartup();

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetBuiltinAttenuationTexture();
Texture2D* GetBuiltinHaloTexture();
Cubemap* GetBuiltinBlackCubeTexture();
TextureID GetBuiltinBlackTextureID();
TextureID GetBuiltinBlackCubeTextureID();

// Writes the builtin texture entries 0-19 of the current device's table.
void SetBuiltinTexturesOnDevice();
