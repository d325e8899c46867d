/*
 * Builds a small WAV file in memory and feeds bytes to a reader through a WWW whose content grows
 * when a test calls Receive. The bytes pile up in one vector, so the full and the partial getters
 * return the same data. Receive and the partial-data lock share one mutex, and the download counts
 * as finished once the progress reaches 1, whatever the bytes hold.
 */
#pragma once

// A download whose bytes and progress a test sets, for clips made from a
// stream, and the bytes of a small WAV file.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Files/WWW/WWW.h"

namespace audio_test
{
// A mono 16-bit WAV file at 48 kHz of the given samples.
inline std::vector<uint8_t> MakeWavBytes(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes;
    auto put32 = [&bytes](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&bytes](uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto putTag = [&bytes](const char* tag)
    {
        for (const char* c = tag; *c != '\0'; ++c)
            bytes.push_back(static_cast<uint8_t>(*c));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    putTag("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36. Three
    // samples give 6 data bytes and a size of 42.
    put32(36 + dataBytes);
    putTag("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(48000);
    put32(96000);
    put16(2);
    put16(16);
    putTag("data");
    put32(dataBytes);
    for (int16_t sample : samples)
        put16(static_cast<uint16_t>(sample));
    return bytes;
}

class FakeDownload : public WWW
{
public:
    explicit FakeDownload(const char* url) : WWW(false, 0, 0, 0), m_Url(url) {}

    // Appends bytes; the progress follows unless given.
    void Receive(const std::vector<uint8_t>& bytes, float progress)
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        // Growing the vector can move its storage, so a pointer from GetPartialData holds only
        // while the reader keeps the lock.
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
        m_Progress = progress;
    }
    int LockCount() const { return m_LockCount; }

    const uint8_t* GetData() override { return m_Bytes.data(); }
    const uint8_t* GetPartialData() override { return m_Bytes.data(); }
    size_t GetSize() override { return m_Bytes.size(); }
    size_t GetPartialSize() override { return m_Bytes.size(); }
    double GetETA() override { return 0.0; }
    void LockPartialData() override
    {
        m_Mutex.lock();
        ++m_LockCount;
    }
    void UnlockPartialData() override { m_Mutex.unlock(); }
    void Cancel() override {}
    float GetProgress() override { return m_Progress; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return m_Url.c_str(); }
    bool HasDownloadFinished() override { return m_Progress >= 1.0f; }
    void WaitUntilDone() override {}
    int32_t GetKind() override { return 0; }
    bool IsDownloadingDone() override { return m_Progress >= 1.0f; }

private:
    // Private, so a test cannot place one on the stack; destruction has to come through the base
    // class.
    ~FakeDownload() override = default;

    std::string m_Url;
    std::vector<uint8_t> m_Bytes;
    float m_Progress = 0.0f;
    // Recursive, so a thread holding the partial-data lock can still call Receive.
    std::recursive_mutex m_Mutex;
    int m_LockCount = 0;
};
} // namespace audio_test
