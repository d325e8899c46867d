#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/GIKit/GIKitObjects.h"

// The kit's light records and the commands that carry them to the worker.
// A command is a 16-byte header, the light record (16-byte aligned), the
// light's GUID, two flag bytes and two ints; it is copied into a slot of its
// size rounded up to 16 bytes.
namespace gikit::Enlighten
{
enum LightType : int32_t
{
    kSpotLightType = 0,
    kPointLightType = 1,
    kDirectionalLightType = 2,
};

// 16 distance falloff values, the first and last kept by the kit's defaults.
struct LightFalloffTable
{
    static constexpr int kEntryCount = 16;
    LightFalloffTable();
    float m_Values[kEntryCount];
};

// The fields every light kind starts with.
struct alignas(16) BaseLight
{
    int32_t m_Type = 0;
    uint8_t m_Flag = 0;
    uint8_t m_Padding[3] = {0, 0, 0};
    uint8_t m_Reserved[8] = {};
};

struct alignas(16) PointLight : BaseLight
{
    float m_Position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_Colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_Index = 0;
    float m_Range = 0.0f;
    const LightFalloffTable* m_Falloff = nullptr;
};

struct alignas(16) DirectionalLight : BaseLight
{
    float m_Direction[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_Colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_Index = -1;
    float m_Unused0 = 0.0f;
    const void* m_Unused1 = nullptr;
};

struct alignas(16) Spotlight : BaseLight
{
    float m_Position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_Direction[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_Colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_Index = 0;
    float m_Range = 0.0f;
    float m_ConeAngle = 0.0f;
    float m_ShapedHalfAngle = 0.0f;
    const LightFalloffTable* m_Falloff = nullptr;
};

static_assert(sizeof(PointLight) == 64 && sizeof(DirectionalLight) == 64,
              "point and directional records are 64 bytes");
static_assert(sizeof(Spotlight) == 96, "the spot light record is 96 bytes");

struct CommandHeader
{
    uint32_t m_CommandId = 0;
    uint32_t m_Size = 0;
    uint64_t m_Reserved = 0;
};
static_assert(sizeof(CommandHeader) == 16, "the command header is 16 bytes");

constexpr uint32_t kUpdateLightCommandId = 0x4C474854u;

// One light update: the record, then the GUID, the flags and two ints.
template <class LightKind> struct UpdateLightCommandGeneric
{
    CommandHeader m_Header;
    LightKind m_Light;
    Guid m_Guid = {{0, 0}};
    uint8_t m_Flags[2] = {0, 0};
    uint8_t m_Padding[2] = {0, 0};
    int32_t m_Values[2] = {0, 1};

    // The bytes the command fills; the slot it takes is sizeof.
    static constexpr size_t kCommandSize = sizeof(CommandHeader) + sizeof(LightKind) + 28;
};
static_assert(UpdateLightCommandGeneric<PointLight>::kCommandSize == 108,
              "a point light command is 108 bytes");
static_assert(UpdateLightCommandGeneric<DirectionalLight>::kCommandSize == 108,
              "a directional command is 108 bytes");
static_assert(UpdateLightCommandGeneric<Spotlight>::kCommandSize == 140, "a spot light command is 140 bytes");
static_assert(sizeof(UpdateLightCommandGeneric<PointLight>) == 112,
              "a point light command takes a 112-byte slot");
static_assert(sizeof(UpdateLightCommandGeneric<Spotlight>) == 144,
              "a spot light command takes a 144-byte slot");
} // namespace gikit::Enlighten
