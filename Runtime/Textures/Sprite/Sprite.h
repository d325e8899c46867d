#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/Transform/RectTransform.h"

class Texture2D;

// One vertex of a sprite mesh: position in sprite units and the ready-made
// texture coordinate (the coordinate is not saved; version 1 files had it).
struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;

    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(SpriteVertex) == 20);

// The vertices and indices a sprite draws with, shared with the render
// thread. The main thread changes it only while it holds the only reference
// (SpriteRenderData::UnshareData copies it otherwise).
class SharedSpriteRenderData : public ThreadSharedObject
{
public:
    SharedSpriteRenderData() : vertices(kMemSprites), indices(kMemSprites) {}
    SharedSpriteRenderData(const SharedSpriteRenderData& other)
        : ThreadSharedObject(), vertices(other.vertices), indices(other.indices)
    {
    }

    dynamic_array<SpriteVertex> vertices;
    dynamic_array<uint16_t> indices;
};

// Packing settings bit fields of SpriteRenderData::settingsRaw.
enum SpritePackingRotation
{
    kSPRNone = 0,
    kSPRFlipHorizontal = 1,
    kSPRFlipVertical = 2,
    kSPRRotate180 = 3,
    kSPRRotate90 = 4,
};

// What a sprite draws: the texture rectangle it uses, how its vertices map to
// texture pixels, and the shared mesh.
struct SpriteRenderData
{
    SpriteRenderData();
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Gives the sprite its own copy of the shared data when others hold it.
    void UnshareData();
    // Regenerates the vertex UVs when marked (or forced) and the texture
    // resolves; otherwise nothing changes and the mark stays.
    void RebuildUVs(bool force, const Vector2f& pivot, const Rectf& rect);
    // A counted reference for a reader on another thread; the reader calls
    // Release(kMemSprites).
    SharedSpriteRenderData* AcquireReadOnlyData() const
    {
        sharedData->AddRef();
        return sharedData;
    }
    bool IsPacked() const { return (settingsRaw & 1) != 0; }
    // 1: rectangle packing, 0: tight packing.
    int GetPackingMode() const { return static_cast<int>((settingsRaw >> 1) & 1); }
    int GetPackingRotation() const { return static_cast<int>((settingsRaw >> 2) & 0xF); }

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw;
    Vector4f uvTransform;
    bool rebuildMark;
    SharedSpriteRenderData* sharedData;
};

// Fills the UVs of the vertices for the packing rotation (0 to 4; larger
// values leave them as they are).
void GenerateSpriteUVs(dynamic_array<SpriteVertex>& vertices, const Texture2D& texture, const Vector2f& pivot,
                       const Rectf& rect, const Vector4f& uvTransform, const Rectf& textureRect,
                       const Vector2f& textureRectOffset, int rotation);

// The 2D image asset: a rectangle of a texture (possibly packed into an atlas,
// rotated or mirrored there) with a pivot offset, a nine-slice border, a scale
// from pixels to units and the small mesh that draws it.
//
// Threading: main thread; the render thread reads the shared data through its
// own reference.
class Sprite : public NamedObject
{
public:
    static constexpr int kClassID = 213;

    Sprite(MemoryLabel label, CreationMode mode);
    ~Sprite() override;

    void AwakeAfterLoad(int awakeMode) override;
    int GetClassID() const override { return kClassID; }
    static const char* GetTypeString() { return "Sprite"; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }

    // The pivot as a fraction of the texture rectangle.
    Vector2f GetPivot() const;
    // (left, bottom, right, top) padding between m_Rect and the texture rect.
    Vector4f GetPadding() const;
    Vector4f GetOuterUV() const;
    Vector4f GetInnerUV() const;
    Vector2f GetMinSize() const { return Vector2f(m_Border.x + m_Border.z, m_Border.y + m_Border.w); }
    // The local bounds (units), moved by offset.
    AABB GetBounds(const Vector2f& offset = Vector2f(0.0f, 0.0f)) const;
    // False when the sprite is packed tightly: its texture rectangle then does
    // not describe where its pixels are.
    bool IsTextureRectValid() const { return (m_RD.settingsRaw & 3) != 1; }
    // The texture rectangle for scripts; raises the script exception for a
    // tightly packed sprite. Only for calls entered from scripts.
    Rectf GetTextureRectForScripts() const;

    // Outline paths in sprite units: from the mesh for polygon sprites, else
    // traced from the texture's alpha. A negative extrude uses m_Extrude.
    void GenerateOutline(uint32_t alphaTolerance, uint32_t holeDetection,
                         dynamic_array<dynamic_array<Vector2f>>& paths, int extrude, float detail);

    static void RegisterClass();

    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    SpriteRenderData m_RD;
    float m_PixelsToUnits;
    uint32_t m_Extrude;
    bool m_IsPolygon;
};

// The channels a sprite mesh offers for a requested channel mask: position,
// colour and first UV always, normal and tangent only when asked for.
inline uint32_t GetSpriteVertexChannels(uint32_t requested)
{
    return (requested & 0x82u) | 0x0Du;
}

// Sets the rebuild mark of every live sprite (texture sizes may have changed).
void MarkAllSpritesForRebuild();

extern const char* const kSpriteNotRectanglePackedMessage;
