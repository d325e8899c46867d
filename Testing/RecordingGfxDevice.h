/*
 * Stands in for the graphics device in tests: overrides append their name and integer arguments to
 * one list, which a test then reads back or counts by name. The few answers the engine needs, such
 * as buffer IDs, validity and the sRGB flag, come from plain members that a test can set or
 * predict. The scope class at the end makes such a device current, and the device must outlive
 * that scope.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"

// Test double of the graphics device: records every call with its arguments,
// in order, and hands out compute-buffer IDs from its own counter. Header-only
// so that the shared test library need not link the graphics library.
class RecordingGfxDevice : public GfxDevice
{
public:
    // Arguments a call does not have stay 0, so a recorded 0 may mean either a zero or no
    // argument.
    struct Call
    {
        std::string name;
        int64_t a;
        int64_t b;
        int64_t c;
        int64_t d;
    };

    int CreateComputeBufferID() override
    {
        // The recorded value is the ID about to be returned: 1 for the first buffer, then 2. Freed
        // IDs are not handed out again.
        Record("CreateComputeBufferID", m_NextComputeBufferID);
        return m_NextComputeBufferID++;
    }
    void FreeComputeBufferID(int id) override { Record("FreeComputeBufferID", id); }
    void CreateComputeBuffer(int id, size_t count, size_t stride, uint32_t flags) override
    {
        Record("CreateComputeBuffer", id, static_cast<int64_t>(count), static_cast<int64_t>(stride), flags);
    }
    void DestroyComputeBuffer(int id) override { Record("DestroyComputeBuffer", id); }
    void SetComputeBufferData(int id, const void* data, size_t size) override
    {
        Record("SetComputeBufferData", id, static_cast<int64_t>(size));
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied, so a test can check them after the caller's buffer is gone; each
        // upload replaces the one before.
        m_LastUpload.assign(bytes, bytes + size);
    }
    void CopyComputeBufferCount(int sourceID, int destinationID, int destinationOffset) override
    {
        Record("CopyComputeBufferCount", sourceID, destinationID, destinationOffset);
    }

    bool IsValidState() override
    {
        Record("IsValidState");
        return m_Valid;
    }
    bool HandleInvalidState() override
    {
        Record("HandleInvalidState");
        return m_Valid;
    }
    void BeginFrame() override
    {
        Record("BeginFrame");
        // The flag is inherited, and the base class's own BeginFrame is not called, so it has to
        // be kept up here and in EndFrame.
        m_InsideFrame = true;
    }
    void EndFrame() override
    {
        Record("EndFrame");
        m_InsideFrame = false;
    }
    void PresentFrame() override { Record("PresentFrame"); }
    void FinishRendering() override { Record("FinishRendering"); }
    void SetInvertProjectionMatrix(bool invert) override { Record("SetInvertProjectionMatrix", invert); }
    void ScheduleAsyncUploads(int timeSlice, int bufferSize) override
    {
        Record("ScheduleAsyncUploads", timeSlice, bufferSize);
    }
    void SyncAllGeometryJobs() override { Record("SyncAllGeometryJobs"); }
    void DynamicVBOEndFrame(uint32_t frameNumber) override { Record("DynamicVBOEndFrame", frameNumber); }
    void ResetFrameStats() override { Record("ResetFrameStats"); }
    // Reading leaves no entry in the list; only the setter is recorded.
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetSRGBWrite(bool enable) override
    {
        Record("SetSRGBWrite", enable);
        m_SRGBWrite = enable;
    }
    void SetBackBufferActive() override { Record("SetBackBufferActive"); }
    // The pointer leads into the member string and holds until the text is next set.
    const char* GetUnsupportedGPUText() override { return m_UnsupportedText.c_str(); }

    // A lost device fails its validity check and every recovery attempt.
    void SetValid(bool valid) { m_Valid = valid; }
    // The text must not be null, since it is assigned to a std::string.
    void SetUnsupportedGPUText(const char* text) { m_UnsupportedText = text; }

    // A reference to the live list: later calls show up in it, and ClearCalls empties it.
    const std::vector<Call>& Calls() const { return m_Calls; }
    // How many recorded calls have this name.
    int Count(const char* name) const
    {
        int count = 0;
        for (const Call& call : m_Calls)
            count += call.name == name ? 1 : 0;
        return count;
    }
    const std::vector<uint8_t>& LastUpload() const { return m_LastUpload; }
    // Only the list is emptied. The ID counter, the last upload and the flags carry on, so the
    // next buffer ID does not start again at 1.
    void ClearCalls() { m_Calls.clear(); }

private:
    void Record(const char* name, int64_t a = 0, int64_t b = 0, int64_t c = 0, int64_t d = 0)
    {
        m_Calls.push_back(Call{name, a, b, c, d});
    }

    int m_NextComputeBufferID = 1;
    bool m_Valid = true;
    bool m_SRGBWrite = false;
    std::string m_UnsupportedText;
    std::vector<Call> m_Calls;
    std::vector<uint8_t> m_LastUpload;
};

// Installs a device as the current one for the life of a test scope and puts
// the previous state back afterwards.
class ScopedGfxDevice
{
public:
    // The getter returns a reference, so whether a device exists is asked first. The initializer
    // runs before the body installs the new device.
    explicit ScopedGfxDevice(GfxDevice* device, GfxDevice* realDevice = nullptr)
        : m_PreviousCurrent(IsGfxDevice() ? &GetGfxDevice() : nullptr)
    {
        SetGfxDevice(device);
        SetRealGfxDevice(realDevice);
    }
    ~ScopedGfxDevice()
    {
        SetRealGfxDevice(nullptr);
        SetGfxDevice(m_PreviousCurrent);
    }
    ScopedGfxDevice(const ScopedGfxDevice&) = delete;
    ScopedGfxDevice& operator=(const ScopedGfxDevice&) = delete;

private:
    GfxDevice* m_PreviousCurrent;
};
