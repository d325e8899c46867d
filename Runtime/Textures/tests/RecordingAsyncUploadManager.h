#pragma once

#include <memory>
#include <vector>

#include "Runtime/Textures/AsyncUpload/AsyncUploadManager.h"

// Test double of the asynchronous upload manager: hands out commands, keeps
// every queued one for the test to read and answers fences counting from 1.
// Installs itself for its lifetime.
class RecordingAsyncUploadManager : public AsyncUploadManager
{
public:
    RecordingAsyncUploadManager() : m_Previous(GetAsyncUploadManager()) { SetAsyncUploadManager(this); }
    ~RecordingAsyncUploadManager() override { SetAsyncUploadManager(m_Previous); }
    RecordingAsyncUploadManager(const RecordingAsyncUploadManager&) = delete;
    RecordingAsyncUploadManager& operator=(const RecordingAsyncUploadManager&) = delete;

    AsyncUploadCommand* AcquireCommand() override
    {
        m_Commands.push_back(std::make_unique<AsyncUploadCommand>());
        return m_Commands.back().get();
    }
    uint32_t QueueCommand(AsyncUploadCommand* command) override
    {
        m_Queued.push_back(command);
        return static_cast<uint32_t>(m_Queued.size());
    }

    // Nothing is ever uploaded here: waiting on a fence returns at once.
    bool IsCommandPending(const AsyncUploadCommand*, uint32_t) const override { return false; }

    const std::vector<AsyncUploadCommand*>& Queued() const { return m_Queued; }

private:
    AsyncUploadManager* m_Previous;
    std::vector<std::unique_ptr<AsyncUploadCommand>> m_Commands;
    std::vector<AsyncUploadCommand*> m_Queued;
};
