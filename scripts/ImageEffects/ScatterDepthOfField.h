#pragma once

// ScatterDepthOfField: writes each texel's circle of confusion into the
// image's alpha from the depth texture and a focal plane, then blurs with a
// disc-shaped gather at half or full size. On compute-class devices (with
// blur method 1) bright texels are instead appended as bokeh points to a
// buffer through a random-write target and drawn as sprites by an indirect
// draw whose count is copied from the buffer. The materials and the two
// buffers are owned and go at disable. Main thread only.

#include "managed/OrvexEngine/ComputeBuffer.h"
#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class ScatterDepthOfField : public CameraImageEffect
{
    ZEMBLA_CLASS(ScatterDepthOfField, CameraImageEffect)
public:
    // Bokeh points the append buffer holds, and the size of one.
    static constexpr int32_t kMaxSpritePoints = 90000;
    static constexpr int32_t kSpritePointStride = 28;

    void Ctor();
    bool PrepareResources() override;
    void OnEnable() override;
    virtual void OnDisable();
    virtual void OnDestroy();
    virtual void FreeComputeBuffers();
    virtual void CreateComputeBuffers();
    virtual float FocusFraction(float worldDistance);
    virtual void WriteConfusion(zembla::Ref<OrvexEngine::RenderTexture> fromTo, bool foregroundDilate);
    virtual void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                               zembla::Ref<OrvexEngine::RenderTexture> destination);
    void Main() override;

    bool showFocus;
    float focusDistance;
    float sharpZoneSize;
    float aperture;
    zembla::Ref<OrvexEngine::Transform> focusTarget;
    float blurLimit;
    bool fullResolution;
    int32_t blurMethod;
    int32_t sampleQuality;
    bool blurNear;
    float nearSpread;
    zembla::Ref<OrvexEngine::Shader> focusShader;
    zembla::Ref<OrvexEngine::Material> focusMaterial;
    zembla::Ref<OrvexEngine::Shader> spriteShader;
    zembla::Ref<OrvexEngine::Material> spriteMaterial;
    float spriteThreshold;
    float spawnBias;
    zembla::Ref<OrvexEngine::Texture> spriteTexture;
    float spriteScale;
    float spriteIntensity;
    float focusFraction;
    zembla::Ref<OrvexEngine::ComputeBuffer> indirectArgsBuffer;
    zembla::Ref<OrvexEngine::ComputeBuffer> spritePointBuffer;
    float frameBlurWidth;
    // The point buffer's property name, made on first use.
    static zembla::Ref<zembla::String> pointBufferName;

private:
    void SpritePathHalf(zembla::Ref<OrvexEngine::RenderTexture> source,
                        zembla::Ref<OrvexEngine::RenderTexture> destination);
    void SpritePathFull(zembla::Ref<OrvexEngine::RenderTexture> source,
                        zembla::Ref<OrvexEngine::RenderTexture> destination);
    void DiscPath(zembla::Ref<OrvexEngine::RenderTexture> source,
                  zembla::Ref<OrvexEngine::RenderTexture> destination);
    // The bokeh material's values, the foreground mask given.
    void SetBokehValues(zembla::Ref<OrvexEngine::RenderTexture> blurred,
                        zembla::Ref<OrvexEngine::RenderTexture> mask);
    // Appends the bokeh points of `from` while blitting it into `into`.
    void AppendPoints(zembla::Ref<OrvexEngine::RenderTexture> from,
                      zembla::Ref<OrvexEngine::RenderTexture> into);
    // Draws the appended points into `target` with the bokeh pass.
    void DrawPoints(zembla::Ref<OrvexEngine::RenderTexture> target, float texelWidth, float texelHeight,
                    int32_t pass);
};
} // namespace image_effects
