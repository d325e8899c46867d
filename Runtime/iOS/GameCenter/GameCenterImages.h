#pragma once

// Player photos and achievement images as textures for scripts. Each makes a
// new engine Texture2D in code and returns its managed handle: blank at
// 76 x 76 (32-bit ARGB, no mip chain), or sized from a platform image and
// filled from its PNG form (the 8 x 8 placeholder when that does not decode).
//
// Threading: any thread that may call managed code.

#include "Platform/iOS/GameKit/GameKit.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t kBlankUserImageSize = 76;
constexpr int32_t kPlaceholderImageSize = 8;

ScriptingObjectPtr CreateBlankUserImage();
ScriptingObjectPtr TextureFromUIImage(const ios::UIImagePtr& image);
ScriptingObjectPtr UserImageFromPhotoResult(const ios::UIImagePtr& photo,
                                            const ios::gamekit::NSErrorPtr& error);

// Initialises the handle's texture to that size: refuses a side above 16384
// ("Texture has out of range width / height"); false for a handle without a texture.
bool InitUserTexture(ScriptingObjectPtr texture, int32_t width, int32_t height);
// Decodes PNG or JPEG data into the texture (LoadImageIntoTexture), or makes
// it the 8 x 8 placeholder; true in both cases.
bool LoadImageIntoUserTexture(ScriptingObjectPtr texture, const uint8_t* data, size_t length);
