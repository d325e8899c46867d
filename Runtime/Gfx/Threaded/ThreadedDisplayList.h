#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/Threaded/GfxDisplayList.h"

class BlockingRingBuffer;
struct BuiltinShaderParamValues;
struct GfxCommandQueue;
class GfxDeviceClient;

// The device client's display list: the recorded command bytes, ending with
// kGfxCmdEndOfDisplayList, and the patch records of the values that are refreshed at every
// call. Threaded calls write kGfxCmdCallDisplayList, the list's address and the fresh values
// into the stream, and the worker patches and plays the bytes; direct calls
// patch the bytes here and play them through the worker on this thread.
//
// The list holds one reference to every list whose call it recorded, so
// that those stay alive for as many playings of this list as there are.
//
// Threading: the calling thread only reads the list; the worker alone writes
// into the bytes (just before it plays them). Made with plain new; released
// through ReleaseWithoutLabel.
class ThreadedDisplayList : public GfxDisplayList
{
public:
    // Value sizes of the five patch kinds.
    static constexpr uint32_t kFloatSize = 4;
    static constexpr uint32_t kVectorSize = 16;
    static constexpr uint32_t kMatrixSize = 64;
    static constexpr uint32_t kTextureSize = 12;
    static constexpr uint32_t kBufferSize = 4;

    // Copies the bytes, the queue's patch lists and flags; takes over the
    // references the queue holds to the lists called while recording.
    ThreadedDisplayList(const void* bytes, size_t byteCount, GfxCommandQueue& queue);

    // Calls the list on the current device, which must be a device client.
    void Call(const ShaderPropertySheet* properties) override;
    // The same on a given client (the client's own first playing).
    void CallOn(GfxDeviceClient& client, const ShaderPropertySheet* properties);

    // Resolves every patch into the stream (threaded call). Builtin values
    // come from `builtins`, or from the current device when null.
    void WritePatchValues(BlockingRingBuffer& stream, const ShaderPropertySheet* properties,
                          const BuiltinShaderParamValues* builtins = nullptr) const;
    // Resolves every patch into the recorded bytes (direct call).
    void PatchInPlace(const ShaderPropertySheet* properties,
                      const BuiltinShaderParamValues* builtins = nullptr);
    // Reads what WritePatchValues wrote and stores it into the bytes (worker).
    void ApplyPatchValues(BlockingRingBuffer& reader);

    // Whether any patch needs a property sheet (a name that is not builtin).
    bool NeedsPropertySheet() const;

    uint8_t* GetData() { return m_Bytes.data(); }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_Bytes.size()); }
    bool IsStageActive(int stage) const { return m_StageActive[stage]; }
    bool HasShadersSet() const { return m_ShadersSet; }
    int GetStencilRefBits() const { return m_StencilRefBits; }
    const GpuProgramParamPatches& GetPatches() const { return m_Patches; }

    static void ResolveFloatPatch(const GpuProgramParamPatch& patch, void* destination,
                                  const BuiltinShaderParamValues& builtins,
                                  const ShaderPropertySheet* properties);
    static void ResolveVectorPatch(const GpuProgramParamPatch& patch, void* destination,
                                   const BuiltinShaderParamValues& builtins,
                                   const ShaderPropertySheet* properties);
    static void ResolveMatrixPatch(const GpuProgramParamPatch& patch, void* destination,
                                   const BuiltinShaderParamValues& builtins,
                                   const ShaderPropertySheet* properties);
    static void ResolveTexturePatch(const GpuProgramParamPatch& patch, void* destination,
                                    const BuiltinShaderParamValues& builtins,
                                    const ShaderPropertySheet* properties);
    static void ResolveBufferPatch(const GpuProgramParamPatch& patch, void* destination,
                                   const BuiltinShaderParamValues& builtins,
                                   const ShaderPropertySheet* properties);

protected:
    ~ThreadedDisplayList() override;

private:
    dynamic_array<uint8_t> m_Bytes;
    GpuProgramParamPatches m_Patches;
    bool m_ShadersSet = false;
    bool m_StageActive[kShaderStageCount] = {};
    int m_StencilRefBits = 0;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
};
