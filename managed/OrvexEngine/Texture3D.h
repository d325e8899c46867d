#pragma once

// Texture3D: the scripts' handle of a volume texture of the core, made by its
// constructor, filled by SetPixels and uploaded by Apply.

#include <cstdint>

#include "Platform/Zembla/corlib/Array.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Texture.h"

namespace OrvexEngine
{
class Texture3D;
ORVEX_NATIVE_BINDING(Texture3D_Internal_Create,
                     void (*)(Texture3D*, int32_t, int32_t, int32_t, int32_t, bool));
ORVEX_NATIVE_BINDING(Texture3D_SetPixels, void (*)(Texture3D*, zembla::Array<Color>*, int32_t));
ORVEX_NATIVE_BINDING(Texture3D_Apply, void (*)(Texture3D*, bool));

class Texture3D : public Texture
{
    ZEMBLA_CLASS(Texture3D, Texture)
public:
    // Invalid parameters raise OrvexException and leave no native texture.
    void Ctor(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipmap);
    // The level as width x (height * depth) colours, its length passed along.
    void SetPixels(zembla::Ref<zembla::Array<Color>> colors);
    void SetPixels(zembla::Ref<zembla::Array<Color>> colors, int32_t miplevel);
    void Apply();
    void Apply(bool updateMipmaps);

    static void Internal_Create(Texture3D* texture, int32_t width, int32_t height, int32_t depth,
                                TextureFormat format, bool mipmap);
};
} // namespace OrvexEngine
