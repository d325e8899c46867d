#pragma once

#include <cstdint>

#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Textures/Sprite/Sprite.h"

class Material;
class SharedSpriteRenderData;
struct VertexChannelBindings;

// The sprite renderer component (class 212, renderer type 4): draws one
// sprite's mesh tinted by a colour and mirrored on x and/or y about the
// sprite's pivot. It has no mesh of its own: each draw writes the sprite's
// vertices into the device's dynamic vertex buffer, one sprite at a time
// (Render) or many sprites per chunk with vertex jobs on the workers
// (RenderMultiple). Main thread; the vertex jobs read sprite data through
// their own references.
class SpriteRenderer : public Renderer
{
public:
    static constexpr int kClassID = 212;
    static constexpr uint8_t kRendererType = 4;
    // Batched draws: sprites per vertex job, jobs per chunk, vertices per chunk.
    static constexpr int kSpritesPerJob = 64;
    static constexpr int kJobsPerChunk = 128;
    static constexpr uint32_t kMaxChunkVertices = 0x7FFF;

    SpriteRenderer(MemoryLabel label, CreationMode mode);
    ~SpriteRenderer() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // The default material's start-up hook and the animation binding.
    static void InitializeClass();
    static void CleanupClass();

    // "m_Sprite", "m_Color", "m_FlipX", "m_FlipY" after the renderer's fields.
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    void AwakeAfterLoad(int awakeMode) override;
    // One material slot holding the default sprite material (none while it
    // is not loaded).
    void SmartReset() override;
    void UpdateTransformInfo() override;
    // The sprite's bounds; all zero without a sprite.
    void UpdateLocalAABB() override;
    bool SupportsBatching() const override { return true; }
    int AddAsRenderNode(RenderNodeQueue& queue, int32_t sourceListIndex, int32_t sourceIndex,
                        int32_t replacementTagID) override;

    // Draws the sprite now with the applied pass through one chunk of the
    // dynamic vertex buffer. A subset index of 1 or more only logs that the
    // renderer has more than one material.
    using Renderer::Render;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    // Draws a run of sprite nodes in world space: chunks of at most 32767
    // vertices and 128 vertex jobs of at most 64 sprites, one draw per chunk.
    static void RenderMultiple(RenderNodeQueue& queue, const DrawRun& run,
                               const VertexChannelBindings& channels);

    // Nothing when unchanged; otherwise stores it, marks the bounds dirty and
    // updates the sprite properties.
    void SetSprite(int32_t spriteInstanceID);
    int32_t GetSpriteInstanceID() const { return m_Sprite.GetInstanceID(); }
    Sprite* GetSprite() const;
    void SetColor(const ColorRGBA& color) { m_Color = color; }
    const ColorRGBA& GetColor() const { return m_Color; }
    void SetFlipX(bool flip) { m_FlipX = flip; }
    void SetFlipY(bool flip) { m_FlipY = flip; }
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }

    // Sets "_MainTex", "_MainTex_TexelSize", "_AlphaTex" and
    // "_AlphaSplitEnabled" of the renderer's own properties from the sprite.
    void UpdateSpriteProperties();

    // The built-in "Sprites-Default.mat", looked up at the end of the graphics
    // start-up; 0 while it is not loaded.
    static void LoadDefaultSpriteMaterial();
    static int32_t GetDefaultSpriteMaterialInstanceID();

private:
    PPtr<Sprite> m_Sprite;
    ColorRGBA m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_FlipX = false;
    bool m_FlipY = false;
};

// The packed vertex colour of a tint: in linear colour space red, green and
// blue are converted from gamma first (alpha unchanged); each channel clamped
// to 0..1 and rounded to 8 bits.
uint32_t SpriteVertexColor(const ColorRGBA& color, bool linear);
// The vertex layout of sprite draws for the requested channels: position,
// colour and first UV always, the normal when asked for, normal and tangent
// when the tangent is asked for. kind: 0, 1 (normal) or 2 (and tangent).
struct SpriteVertexLayout
{
    uint32_t channelMask;
    uint32_t stride; // 24, 36 or 52
    int kind;
};
SpriteVertexLayout GetSpriteVertexLayout(uint32_t requestedChannels);
// Writes count sprite vertices into dst in the layout's kind: positions
// multiplied by the matrix, the colour, the UV; normal (0, 0, -1) and tangent
// (1, 0, 0, -1) turned by the matrix.
void WriteSpriteVertices(const SpriteVertex* src, uint32_t count, const Matrix4x4f& matrix, uint32_t color,
                         int kind, uint8_t* dst);

// Object-reference curves on the sprite ("m_Sprite", binding type 23 for
// class 212).
class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    static constexpr int kBindingType = 23;
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& out) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& out) const override;
    int GetPPtrClassID() const { return Sprite::kClassID; }
    const char* GetAttributeName() const { return ""; }
};
