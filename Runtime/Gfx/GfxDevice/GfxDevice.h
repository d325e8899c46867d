#pragma once

#include <cstddef>
#include <cstdint>

// The graphics device interface. The base answers every operation with its
// neutral behaviour (nothing happens, queries answer 0); back ends and the
// threaded device client override what they support.
//
// A device is used by one thread at a time, its owner. CreateComputeBufferID
// may be called from any thread.
class GfxDevice
{
public:
    GfxDevice() = default;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;
    virtual ~GfxDevice() = default;

    // Compute buffers. IDs come from one process-wide counter: the first is 1
    // and none is ever handed out twice.
    virtual int CreateComputeBufferID();
    virtual void FreeComputeBufferID(int id);
    virtual void CreateComputeBuffer(int id, size_t count, size_t stride, uint32_t flags);
    virtual void DestroyComputeBuffer(int id);
    virtual void SetComputeBufferData(int id, const void* data, size_t size);
    virtual void CopyComputeBufferCount(int sourceID, int destinationID, int destinationOffset);

    // Frames. The base device is always valid and never inside a frame.
    virtual bool IsValidState() { return true; }
    // Tries to bring a lost device back; true when it recovered.
    virtual bool HandleInvalidState() { return true; }
    virtual void BeginFrame() { m_InsideFrame = true; }
    virtual void EndFrame() { m_InsideFrame = false; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    virtual void PresentFrame() {}
    virtual void FinishRendering() {}
    virtual void SetInvertProjectionMatrix(bool invert) { (void)invert; }
    virtual void ScheduleAsyncUploads(int timeSliceMilliseconds, int bufferSizeMegabytes)
    {
        (void)timeSliceMilliseconds, (void)bufferSizeMegabytes;
    }
    virtual void SyncAllGeometryJobs() {}
    virtual void DynamicVBOEndFrame(uint32_t frameNumber) { (void)frameNumber; }
    virtual void ResetFrameStats() {}
    virtual bool GetSRGBWrite() { return false; }
    virtual void SetSRGBWrite(bool enable) { (void)enable; }
    virtual void SetBackBufferActive() {}
    // Empty when the device's GPU is supported.
    virtual const char* GetUnsupportedGPUText() { return ""; }

protected:
    bool m_InsideFrame = false;
};

// The current device (the device client when there is one, otherwise the back
// end) and the real back-end device behind a client. Written during start-up
// and shutdown, read everywhere; not locked.
bool IsGfxDevice();
// Only valid while IsGfxDevice().
GfxDevice& GetGfxDevice();
void SetGfxDevice(GfxDevice* device);
// The real device when one is set, otherwise the current device.
GfxDevice& GetRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
