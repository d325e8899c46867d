#pragma once

#include <map>

class RenderTexture;
struct SharedLightData;

// The shadow maps a camera keeps per light while it renders: loops put a
// light's temporary shadow texture here when later stages of the same camera
// may read it; the camera returns them all to the temporary pool after it
// has rendered.
struct ShadowTextureCache
{
    std::map<const SharedLightData*, RenderTexture*> textures;
};
