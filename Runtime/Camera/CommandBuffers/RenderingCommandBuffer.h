#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"

class RenderTexture;
struct ShaderPassContext;

// Kinds of the commands in a command stream.
enum RenderCommandKind : int32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandDrawProcedural = 2,
    kRenderCommandDrawProceduralIndirect = 3,
    kRenderCommandSetRenderTarget = 4,
    kRenderCommandSetRenderTargetMulti = 5,
    kRenderCommandBlit = 6,
    kRenderCommandClear = 7,
    kRenderCommandGetTemporaryTexture = 8,
    kRenderCommandReleaseTemporaryTexture = 9,
    kRenderCommandSetGlobalFloat = 10,
    kRenderCommandSetGlobalVector = 11,
    kRenderCommandSetGlobalMatrix = 12,
    kRenderCommandSetGlobalTexture = 13,
    kRenderCommandSetShadowmapSampling = 14,
    kRenderCommandPluginEvent = 15,
    kRenderCommandKindCount = 16,
};

// The textures a command may name without an instance ID: 1 the active render
// texture, 2 the current camera's target, 3-14 the camera render loop's
// render-texture slot of the same number; anything else means "none" (the
// instance ID or a temporary name decides).
enum BuiltinRenderTextureKind : int32_t
{
    kBuiltinRenderTextureNone = 0,
    kBuiltinRenderTextureCurrentActive = 1,
    kBuiltinRenderTextureCameraTarget = 2,
    kBuiltinRenderTextureFirstSlot = 3,
    kBuiltinRenderTextureLastSlot = 14,
};

// How a command names a render target (12 bytes in the stream).
struct RenderTargetSpec
{
    int32_t instanceID;
    int32_t builtinKind;
    int32_t nameID; // -1 = none
};
static_assert(sizeof(RenderTargetSpec) == 12);

// A recorded list of rendering commands in the byte format of the command
// stream: each command at a 4-byte aligned offset, a 32-bit kind, then its
// payload at the next 4-byte aligned offset (8 for plugin events). Shared by
// reference count between the event lists holding it (created with one
// reference, under kMemUtility). Main thread only.
class RenderingCommandBuffer : public ThreadSharedObject
{
public:
    static constexpr MemoryLabel kLabel = kMemUtility;

    explicit RenderingCommandBuffer(const char* name = "");
    RenderingCommandBuffer(const RenderingCommandBuffer& other);
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;
    virtual ~RenderingCommandBuffer();

    // A new buffer with one reference; Release(kLabel) drops it.
    static RenderingCommandBuffer* Create(const char* name = "");
    static RenderingCommandBuffer* CreateCopy(const RenderingCommandBuffer& other);

    // Runs every command in order with the given global shader properties.
    void Execute(ShaderPassContext& context);
    // Resolves a command's target: `texture` comes in resolved from the spec's
    // instance ID and goes out as the texture to use (null = back buffer).
    bool ResolveRenderTarget(int builtinKind, int32_t nameID, const char* commandName,
                             RenderTexture*& texture);
    // Returns every temporary texture to the render buffer manager.
    void ReleaseTemporaryTextures();

    // The stream bytes (64-byte aligned storage).
    const uint8_t* GetStreamData() const { return m_Stream; }
    size_t GetStreamSize() const { return m_StreamSize; }
    // Appends raw bytes to the stream (the producer's side).
    void AppendStreamBytes(const void* bytes, size_t size);
    void ClearStream() { m_StreamSize = 0; }

    const std::string& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }

    size_t GetTemporaryTextureCount() const { return m_TemporaryTextures.size(); }
    // The first temporary texture of that name, or null.
    RenderTexture* FindTemporaryTexture(int32_t nameID) const;

private:
    void Reserve(size_t capacity);

    uint8_t* m_Stream = nullptr;
    size_t m_StreamCapacity = 0;
    size_t m_StreamSize = 0;
    dynamic_array<std::pair<int32_t, RenderTexture*>> m_TemporaryTextures{kMemUtility};
    std::string m_Name;
};
