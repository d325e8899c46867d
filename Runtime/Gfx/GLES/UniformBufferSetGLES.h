#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// GL uniform buffers behind constant buffers, each with a shadow copy that is
// uploaded only when a write changed it. Keyed by name ID (low 16 bits) and
// byte size (high 16 bits). Render thread only.
class UniformBufferSetGLES
{
public:
    UniformBufferSetGLES() = default;
    ~UniformBufferSetGLES();
    UniformBufferSetGLES(const UniformBufferSetGLES&) = delete;
    UniformBufferSetGLES& operator=(const UniformBufferSetGLES&) = delete;

    // Refuses (with an error) a name ID or size that does not fit the key.
    void Create(int nameID, int size);
    // The entry's index (its binding point set when `bindingPoint` >= 0), -1 when absent.
    int FindAndBind(int nameID, int bindingPoint, int size);
    void Write(int entry, size_t offset, const void* source, size_t length);
    // Uploads the changed entries and binds those with a binding point.
    void UploadAndBind();
    void Clear();

    size_t count() const { return m_Keys.size(); }
    bool dirty(int entry) const { return m_Entries[entry].dirty != 0; }
    uint32_t bufferName(int entry) const { return m_Entries[entry].buffer; }

private:
    struct Entry
    {
        uint8_t* shadow;
        uint32_t buffer;
        int16_t bindingPoint;
        uint8_t dirty;
    };
    std::vector<uint32_t> m_Keys;
    std::vector<Entry> m_Entries;
};
