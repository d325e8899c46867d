#pragma once

// Draws any texture (render textures, downloaded textures, video frames) as
// one quad showing the `uvArea` part of it; without a texture of its own it
// draws its material's main texture, else the shared white one.
//
// Main thread only.

#include "managed/UI/Graphics/MaskableGraphic.h"

namespace OrvexEngine
{
class RawImage : public MaskableGraphic
{
    ZEMBLA_CLASS(RawImage, MaskableGraphic)
public:
    // The whole texture, built through the vertex helper.
    void Ctor();

    zembla::Ref<Texture> get_texture() { return m_Texture; }
    void set_texture(zembla::Ref<Texture> value);
    Rect get_uvArea() { return m_UVArea; }
    void set_uvArea(Rect value);

    zembla::Ref<Texture> get_drawTexture() override;
    // The rect sized to the shown part of the texture, rounded half to even.
    void ResizeToNative() override;
    void OnPopulateMesh(zembla::Ref<VertexHelper> vh) override;
    using MaskableGraphic::OnPopulateMesh;

    zembla::Ref<Texture> m_Texture;
    Rect m_UVArea;
};
} // namespace OrvexEngine
