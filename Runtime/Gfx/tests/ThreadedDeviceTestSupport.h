#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/Threaded/GfxCommandDecoder.h"
#include "Runtime/Gfx/Threaded/GfxCommandTable.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"
#include "Runtime/Gfx/Threaded/GfxDeviceWorker.h"
#include "Runtime/Gfx/Threaded/ThreadedDisplayList.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

// Ends the test program when a wait never returns, so that a stuck render
// thread fails the test instead of hanging the run.
class Watchdog
{
public:
    explicit Watchdog(int seconds = 60)
        : m_Thread(
              [this, seconds]
              {
                  std::unique_lock<std::mutex> lock(m_Mutex);
                  if (!m_Done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_Finished; }))
                  {
                      std::fprintf(stderr, "Watchdog: a wait of the test never returned\n");
                      std::_Exit(98);
                  }
              })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Finished = true;
        }
        m_Done.notify_all();
        m_Thread.join();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished = false;
    std::thread m_Thread;
};

// A device client over a recording device that the client's worker owns.
struct RecordingClient
{
    explicit RecordingClient(uint32_t flags, uint32_t ringSize = GfxDeviceClient::kDefaultRingSize)
        : device(ORVEX_NEW(RecordingGfxDevice, kMemGfxDevice)()), client(new GfxDeviceClient(flags, ringSize))
    {
        started = client->Start(kGfxRendererUnsupported, device);
    }
    ~RecordingClient() { delete client; }
    RecordingClient(const RecordingClient&) = delete;
    RecordingClient& operator=(const RecordingClient&) = delete;

    // The device's calls once everything written so far has been executed.
    std::vector<RecordingGfxDevice::Call> Flush()
    {
        client->FinishRendering();
        return device->CallsSnapshot();
    }
    int Count(const char* name)
    {
        int count = 0;
        for (const RecordingGfxDevice::Call& call : Flush())
            count += call.name == name ? 1 : 0;
        return count;
    }

    RecordingGfxDevice* device;
    GfxDeviceClient* client;
    bool started = false;
};

// A threaded client without worker: the test reads the ring itself.
inline GfxDeviceClient* MakeStreamOnlyClient(uint32_t ringSize = GfxDeviceClient::kDefaultRingSize,
                                             uint32_t extraFlags = 0)
{
    GfxDeviceClient* client =
        new GfxDeviceClient(kGfxCreateThreaded | kGfxCreateClientOnly | extraFlags, ringSize);
    client->Start(kGfxRendererNone);
    return client;
}

// Publishes what the client wrote and decodes it. Proxies whose delete
// command went by are freed as the worker would.
inline std::vector<DecodedGfxCommand> Drain(GfxDeviceClient& client)
{
    client.GetMainRing().WriteSubmitData();
    std::vector<DecodedGfxCommand> commands = DecodeGfxCommands(client.GetMainRing());
    for (const DecodedGfxCommand& command : commands)
    {
        void* object = command.values.empty() ? nullptr : reinterpret_cast<void*>(command.values[0].bits);
        if (command.id == kGfxCmdDeleteBuffer || command.id == kGfxCmdDeleteGPUSkinPoseBuffer ||
            command.id == kGfxCmdDestroyComputeProgram)
            MemoryManagerFree(object, kMemGfxThread);
        else if (command.id == kGfxCmdDeallocRenderSurface || command.id == kGfxCmdDestroyDisplaySurface)
            MemoryManagerFree(object, kMemGfxDevice);
        else if (command.id ==
                 kGfxCmdCallDisplayList) // the reference the call took, dropped at the list's end
            ThreadSharedObject::ReleaseWithoutLabel(static_cast<ThreadedDisplayList*>(object));
    }
    return commands;
}

inline std::vector<uint32_t> DrainIds(GfxDeviceClient& client)
{
    std::vector<uint32_t> ids;
    for (const DecodedGfxCommand& command : Drain(client))
        ids.push_back(command.id);
    return ids;
}
