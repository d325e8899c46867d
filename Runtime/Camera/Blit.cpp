#include "Runtime/Camera/Blit.h"

#include "Runtime/Textures/RenderTexture/RenderTexture.h"

BlitState& GetBlitState()
{
    static BlitState s_State;
    return s_State;
}

void Blit(Texture*, RenderTexture*) {}
void BlitMaterial(Texture*, RenderTexture*, Material*, int, bool, int, const Vector2f&, const Vector2f&) {}
void BlitMultiTap(Texture*, RenderTexture*, Material*, int, const Vector2f*, int) {}
Material* GetBlitCopyMaterial()
{
    return nullptr;
}
bool GetRenderTextureSurfaces(RenderTexture* texture, RenderSurfaceBase*& outColor, RenderSurfaceBase*& outDepth)
{
    outColor = nullptr;
    outDepth = nullptr;
    if (texture == nullptr)
        return true;
    if (!texture->IsCreated() && !texture->Create())
        return false;
    outColor = texture->GetColorSurface();
    outDepth = texture->GetDepthSurface();
    return true;
}
void SetBlitTarget(RenderTexture* texture, uint32_t flags, int cubeFace)
{
    RenderTexture::SetActive(texture, 0, cubeFace, flags);
}
