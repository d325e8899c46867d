#pragma once

// EffectDrawingUtility: drawing for effects that need more than a full-screen
// blit: a quad at given normalised coordinates, a one-texel frame around a
// render target and a plane at a distance in front of a camera, each drawn
// once per material pass in pass order with immediate-mode drawing. Each
// leaves the destination as the active render target. Main thread only.

#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/RenderTexture.h"

namespace image_effects
{
class EffectDrawingUtility : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(EffectDrawingUtility, OrvexEngine::MonoBehaviour)
public:
    static void DrawQuad(float x1, float x2, float y1, float y2, zembla::Ref<OrvexEngine::Texture> source,
                         zembla::Ref<OrvexEngine::RenderTexture> destination,
                         zembla::Ref<OrvexEngine::Material> material);
    static void DrawPixelBorder(zembla::Ref<OrvexEngine::RenderTexture> destination,
                                zembla::Ref<OrvexEngine::Material> material);
    static void DrawCameraPlane(float distance, zembla::Ref<OrvexEngine::Texture> source,
                                zembla::Ref<OrvexEngine::RenderTexture> destination,
                                zembla::Ref<OrvexEngine::Material> material,
                                zembla::Ref<OrvexEngine::Camera> camera);
    // Logs the one informational message of the class.
    void Describe();
};
} // namespace image_effects
