#pragma once

#include <cstdint>

#include "Runtime/Textures/Formats/TextureFormat.h"

class Texture2D;
class Cubemap;
class Texture3D;

// Per-texel generators of the textures the engine makes in code. The texel
// pointer addresses the texel in the texture's level 0 (rows packed, row 0
// first); cube generators get the texel's direction (three floats).
typedef void (*Texture2DTexelGenerator)(Texture2D* texture, uint8_t* texel, int x, int y, int width,
                                        int height);
typedef void (*Texture3DTexelGenerator)(Texture3D* texture, uint8_t* texel, int x, int y, int z, int width,
                                        int height, int depth);
typedef void (*CubeTexelGenerator)(uint8_t* texel, const float* direction);

// The builders: a new hidden texture (hide flags 61) with the name and
// stored colour space, every texel of level 0 generated, then uploaded.
// Null when the texture could not be initialised.
Texture2D* CreateBuiltinTexture2D(const char* name, int width, int height, TextureFormat format,
                                  Texture2DTexelGenerator generator, int colorSpace, bool mipMaps);
// The same for generators that write 16-bit texels.
Texture2D* CreateBuiltinTexture2D16(const char* name, int width, int height, TextureFormat format,
                                    Texture2DTexelGenerator generator, int colorSpace, bool mipMaps);
Cubemap* CreateBuiltinCubemap(const char* name, int size, TextureFormat format, CubeTexelGenerator generator,
                              int colorSpace);
Texture3D* CreateBuiltinTexture3D(const char* name, int width, int height, int depth, TextureFormat format,
                                  Texture3DTexelGenerator generator, int colorSpace);

// The direction of texel (column, row) of a face (0-5: +X, -X, +Y, -Y, +Z, -Z)
// of a size x size face, from the texel's corner.
void GetCubeFaceDirection(int face, int column, int row, int size, float* direction);

// The process-wide random generator of the random-rotation texture, reset
// to the state of the generator seeded with 0.
void ResetBuiltinTextureRandom();
uint32_t NextBuiltinTextureRandom();

void GenerateNormalMapTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height);
void GenerateWhiteTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height);
void GenerateBlackTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height);
void GenerateRedTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height);
void GenerateGreyTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height);
void GenerateDefaultTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height);
// The default texel in the three generator kinds (2D, 3D and cube).
void GenerateDefaultTexel(Texture3D*, uint8_t* texel, int x, int y, int z, int width, int height, int depth);
void GenerateDefaultTexel(uint8_t* texel, const float* direction);
void GenerateBlackCubeTexel(uint8_t* texel, const float* direction);
void GenerateGrayscaleRampTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height);
void GenerateRandomRotationTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height);
void GenerateHaloTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height);
void GenerateAttenuationTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height);
void GenerateAttenuationTexel16(Texture2D*, uint8_t* texel, int x, int y, int width, int height);
void GenerateNHxRoughnessTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height);
void GenerateNHxRoughnessTexel16(Texture2D*, uint8_t* texel, int x, int y, int width, int height);

// The values of the two lookup generators before they are stored.
float ComputeNHxRoughness(int x, int y, int width, int height);
