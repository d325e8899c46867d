#pragma once

class Camera;
class Material;
class RenderTexture;
class SharedLightData;
struct ShaderPassContext;

// Turns a directional light's cascaded shadow map into a screen-space shadow
// texture: one full-screen quad with "Hidden/Internal-PrePassCollectShadows"
// into a temporary "Screenspace ShadowMap" (colour cleared to (1, 0, 1, 0)).
// The map goes back to the temporary pool (kept on stereo screens); the pass
// context ends with the light's screen-space keywords. Null when the collect
// shader or the texture is missing; the map is then left as it was. Main
// thread.
RenderTexture* CollectScreenSpaceShadows(const Camera& camera, const SharedLightData& light,
                                         RenderTexture* shadowMap, int shadowType,
                                         ShaderPassContext& passContext);

// The collect material (made on first use, kept for the process); null
// without the collect shader.
Material* GetScreenSpaceShadowCollectMaterial();
// Destroys the collect material (tests; made again on next use).
void CleanupScreenSpaceShadowMaterial();

// The collect shader's subshader for the shadow type: the first one tagged
// "ShadowmapFilter" = "PCF_5x5" for soft shadows where they are allowed on a
// shader-level-30 device (when it is not the first), else 0.
int ChooseScreenSpaceShadowSubShader(const Material& material, int shadowType);
