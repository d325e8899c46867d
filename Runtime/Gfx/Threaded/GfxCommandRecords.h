#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"

// The payloads that their writers lay out at once and their readers take at
// once, rather than item by item through the command table. Each is placed
// into the stream where its row puts it (new at the reserved position) and
// read there through the same struct.

// kGfxCmdDrawBuffers: the record, then streamCount stream records at 8-byte
// alignment, then rangeCount DrawBuffersRange records at 4.
struct GfxDrawRecord
{
    void* indexBuffer; // index-buffer proxy or null
    int32_t streamCount;
    int32_t rangeCount;
    void* declaration;    // vertex-declaration proxy or null
    uint8_t channels[36]; // the VertexChannelBindings
};
static_assert(offsetof(GfxDrawRecord, indexBuffer) == 0);
static_assert(offsetof(GfxDrawRecord, streamCount) == 8);
static_assert(offsetof(GfxDrawRecord, rangeCount) == 12);
static_assert(offsetof(GfxDrawRecord, declaration) == 16);
static_assert(offsetof(GfxDrawRecord, channels) == 24);
static_assert(sizeof(GfxDrawRecord) == 64 && alignof(GfxDrawRecord) == 8);

struct GfxDrawStreamRecord
{
    void* buffer; // vertex-buffer proxy
    uint32_t stride;
    uint32_t unused;
};
static_assert(offsetof(GfxDrawStreamRecord, buffer) == 0);
static_assert(offsetof(GfxDrawStreamRecord, stride) == 8);
static_assert(sizeof(GfxDrawStreamRecord) == 16 && alignof(GfxDrawStreamRecord) == 8);

// kGfxCmdDynamicVBOChunkFill: the record, then the vertices and, when there
// are indices, the indices, both streamed.
struct GfxChunkFillRecord
{
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t topology;
    DynamicVBOChunkHandle handle;
};
static_assert(offsetof(GfxChunkFillRecord, stride) == 0);
static_assert(offsetof(GfxChunkFillRecord, vertexCount) == 4);
static_assert(offsetof(GfxChunkFillRecord, indexCount) == 8);
static_assert(offsetof(GfxChunkFillRecord, topology) == 12);
static_assert(offsetof(GfxChunkFillRecord, handle) == 16);
static_assert(sizeof(GfxChunkFillRecord) == 40 && alignof(GfxChunkFillRecord) == 8);

// kGfxCmdDynamicVBODrawChunk.
struct GfxChunkDrawRecord
{
    uint8_t bindings[36]; // the VertexChannelBindings
    uint32_t channelMask;
    void* declaration; // vertex-declaration proxy or null
    DynamicVBOChunkHandle handle;
    ChunkDrawRange range;
    uint8_t hasRange; // 1 when the caller gave the range
};
static_assert(offsetof(GfxChunkDrawRecord, bindings) == 0);
static_assert(offsetof(GfxChunkDrawRecord, channelMask) == 36);
static_assert(offsetof(GfxChunkDrawRecord, declaration) == 40);
static_assert(offsetof(GfxChunkDrawRecord, handle) == 48);
static_assert(offsetof(GfxChunkDrawRecord, range) == 72);
static_assert(offsetof(GfxChunkDrawRecord, hasRange) == 92);
static_assert(sizeof(GfxChunkDrawRecord) == 96 && alignof(GfxChunkDrawRecord) == 8);
