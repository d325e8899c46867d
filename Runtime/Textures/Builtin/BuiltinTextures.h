#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class Texture2D;
class Cubemap;
class Texture3D;

// The textures the engine makes in code at start-up: constant colours, the
// flat normal map, lookup tables, the random-rotation noise, the dither
// masks and the default texture of each dimension. Created once (later calls
// do nothing until ForgetBuiltinTextures), never saved or destroyed; the
// device's builtin texture table and the default-texture tables of the shader
// lookup (through its writer, below) are filled from them. Main thread only.
void InitBuiltinTextures();
// For after the builtin textures have been destroyed with every other object:
// forgets them and empties the default-texture tables, so that the next
// InitBuiltinTextures makes them again. The texture class's cleanup runs it
// (a class initialised again then gets textures of its own). The device's
// table is left alone: the device may already be gone.
void ForgetBuiltinTextures();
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

// Where the default texture entries of the shader property lookup come from:
// the writer gets the device's default texture of each dimension 0-5 (0 for
// none) once the builtin textures are made, and null when they are forgotten
// (the entries go back to empty). The lookup, which stands above the
// textures, sets it when its unit starts; without one nothing is written.
typedef void (*DefaultTextureEntriesWriter)(const int32_t* textureIDs);
void SetDefaultTextureEntriesWriter(DefaultTextureEntriesWriter writer);
