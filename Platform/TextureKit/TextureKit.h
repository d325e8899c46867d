#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A stand-in for the procedural-texture kit: a linker that combines graph
// instances of packages into a linked binary, and an engine handle that
// computes the selected outputs of such a binary synchronously on the
// calling thread. Every call answers 0 on success or an error code.
//
// Package format (little-endian), written by Testing/TextureKitPackageWriter:
//   "TKP1", uint32 graph count, then per graph: name (uint32 length, bytes),
//   uint32 input count, per input {uint32 uid, int32 type, name}, uint32
//   output count, per output {uint32 uid}.
// A package whose counts or lengths run past its bytes is refused with
// kErrorBadPackage; nothing is read beyond the bytes given.
//
// Outputs are RAW RGBA8 patterns of 2^a x 2^b pixels, where (a, b) is the
// "$outputsize" input (default 4, 4): texel (x, y) of output uid holds
// (x + seed, y + uid, time * 10 + seed, 255) truncated to bytes, where seed is
// the "$randomseed" input and time the "$time" input. Channel shuffling is
// applied afterwards. Compressed output codes answer kErrorCompressedOutput.
//
// Threading: handles belong to the thread that uses them; the failure
// injection table is global and guarded.
namespace texkit
{
enum ErrorCode : uint32_t
{
    kOk = 0,
    kErrorInvalidArgument = 1,
    kErrorBadPackage = 2,
    kErrorUnknownUID = 3,
    kErrorIndexOutOfRange = 4,
    kErrorCompressedOutput = 5,
    kErrorNotLinked = 6,
    kErrorInjected = 7,
};

// Calls that tests can make fail.
enum class Call
{
    kLinkerContextInit,
    kLinkerHandleInit,
    kPushAssemblyMemory,
    kShuffleOutput,
    kConstantInput,
    kSelectOutputs,
    kLink,
    kHandleInit,
    kInputDesc,
    kPushInput,
    kPushOutputs,
    kStart,
    kSetBudget,
    kCount
};
// The next `times` calls of `call` answer `code` (0 clears the injection).
void InjectFailure(Call call, uint32_t code, int times = 1);
void ClearInjectedFailures();
// How often a call was made since the last reset (for tests).
int CallCount(Call call);
void ResetCallCounts();

// Input value types.
enum InputType : int32_t
{
    kFloat1 = 0,
    kFloat2 = 1,
    kFloat3 = 2,
    kFloat4 = 3,
    kInt1 = 4,
    kImage = 5,
    kInt2 = 8,
    kInt3 = 9,
    kInt4 = 10,
};

// One channel source of a shuffled output.
struct ChannelEntry
{
    uint32_t sourceUID;
    int32_t sourceChannel;
    float black;
    float white;
};
struct ChannelDescription
{
    ChannelEntry channels[4];
    int32_t levelsUsed;
};
static_assert(sizeof(ChannelDescription) == 68, "channel description is 68 bytes");

// Called when a pushed instance's UID collides with one already linked:
// kind 0 output, 1 input.
typedef void (*UIDCollisionCallback)(int kind, uint32_t previousUID, uint32_t newUID, void* userData);

struct LinkerContext;
struct LinkerHandle;
uint32_t LinkerContextInit(LinkerContext** context, uint32_t apiVersion, uint32_t platform);
uint32_t LinkerContextSetCollisionCallback(LinkerContext* context, UIDCollisionCallback callback,
                                           void* userData);
uint32_t LinkerContextRelease(LinkerContext* context);
uint32_t LinkerHandleInit(LinkerHandle** handle, LinkerContext* context);
uint32_t LinkerHandlePushAssemblyMemory(LinkerHandle* handle, const void* bytes, size_t size);
// Makes a new output from channels of linked outputs; answers its UID.
uint32_t LinkerHandleCreateOutputCopy(LinkerHandle* handle, uint32_t* newUID, int32_t formatCode,
                                      int32_t mipmaps, int32_t kind, const ChannelDescription& channels);
uint32_t LinkerHandleSetConstantInput(LinkerHandle* handle, uint32_t uid, const int32_t values[4]);
// mode 2: unselect every output; mode 1: select the output uid.
uint32_t LinkerHandleSelectOutputs(LinkerHandle* handle, int32_t mode, uint32_t uid);
// The binary stays owned by the handle until it is released.
uint32_t LinkerHandleLink(LinkerHandle* handle, const uint8_t** bytes, size_t* size);
uint32_t LinkerHandleRelease(LinkerHandle* handle);

// One computed output; pixels come from the engine's allocator.
struct OutputData
{
    void* pixels;
    uint16_t width;
    uint16_t height;
    uint8_t format[2];
    uint8_t mipCount;
};
typedef void* (*AllocateCallback)(size_t size, size_t alignment);
typedef void (*OutputCallback)(uint32_t uid, const OutputData& output, void* userData);

struct EngineContext
{
    AllocateCallback allocate = nullptr;
    OutputCallback output = nullptr;
    void* userData = nullptr;
};

struct InputDescription
{
    uint32_t uid;
    int32_t type;
    std::string name;
};

struct Handle;
uint32_t HandleInit(Handle** handle, EngineContext* context, const uint8_t* binary, size_t size);
uint32_t HandleGetInputDesc(Handle* handle, uint32_t index, InputDescription* description);
uint32_t HandleGetOutputCount(Handle* handle, uint32_t* count);
// flags 0x800: a hint only (no value is taken).
uint32_t HandlePushInput(Handle* handle, uint32_t flags, uint32_t index, int32_t type, const void* value);
// flags 2 by UID; 0x800 a hint.
uint32_t HandlePushOutputs(Handle* handle, uint32_t flags, const uint32_t* uids, size_t count,
                           size_t userData);
// Computes the pushed outputs (mode 0 synchronous) and delivers them.
uint32_t HandleStart(Handle* handle, int32_t mode);
uint32_t HandleFlush(Handle* handle);
// A 112-byte budget record.
uint32_t HandleSetBudget(Handle* handle, const uint8_t record[112], int32_t mode);
uint64_t HandleGetMemoryBudget(Handle* handle);
uint32_t HandleRelease(Handle* handle);
} // namespace texkit
