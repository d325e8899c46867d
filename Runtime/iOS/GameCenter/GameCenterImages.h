#pragma once

// Player photos and achievement images as textures for scripts. Each returns
// a new managed Texture2D: blank at 76 x 76, or sized and filled from a
// platform image (the 8 x 8 placeholder when its data does not decode).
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
ScriptingObjectPtr UserImageFromPhotoResult(const ios::UIImagePtr& photo, const ios::NSErrorPtr& error);

// Sizes the texture: refuses a side above 16384 ("Texture has out of range width / height").
bool InitUserTexture(ScriptingObjectPtr texture, int32_t width, int32_t height);
// Decodes PNG or JPEG data into the texture, or fills it with the 8 x 8 placeholder; true in both cases.
bool LoadImageIntoUserTexture(ScriptingObjectPtr texture, const uint8_t* data, size_t length);
