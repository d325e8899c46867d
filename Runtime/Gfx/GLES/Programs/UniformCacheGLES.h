#pragma once

#include <cstdint>
#include <cstring>

class CallLayerGLES;
class GpuProgramParamTable;

// The last value set at each uniform location of one linked program, so that
// setting the same value again makes no GL call. One 16-byte entry per
// location up to the highest location of a single-element, single-row value
// parameter; every byte is 0xFF after Init, so the first set always reaches
// GL. Used only by the thread that owns the GL context.
class UniformCacheGLES
{
public:
    UniformCacheGLES() = default;
    ~UniformCacheGLES() { Destroy(); }
    UniformCacheGLES(const UniformCacheGLES&) = delete;
    UniformCacheGLES& operator=(const UniformCacheGLES&) = delete;

    void Init(const GpuProgramParamTable& table);
    void Destroy();

    // N = 1 to 4 words of `value` are compared bitwise with the entry and,
    // when they differ, stored and uploaded (integers truncated toward zero).
    // A location outside the cache always reaches GL.
    void SetUniform1(bool isInteger, int location, const float* value) { Set<1>(isInteger, location, value); }
    void SetUniform2(bool isInteger, int location, const float* value) { Set<2>(isInteger, location, value); }
    void SetUniform3(bool isInteger, int location, const float* value) { Set<3>(isInteger, location, value); }
    void SetUniform4(bool isInteger, int location, const float* value) { Set<4>(isInteger, location, value); }
    // By component count 1 to 4; other counts do nothing.
    void SetUniform(int components, bool isInteger, int location, const float* value);

    int count() const { return m_Count; }
    const uint32_t* entry(int location) const { return m_Entries + location * 4; }

private:
    template <int N> void Set(bool isInteger, int location, const float* value)
    {
        if (location >= 0 && location < m_Count)
        {
            uint32_t* entry = m_Entries + location * 4;
            if (std::memcmp(entry, value, N * 4) == 0)
                return;
            std::memcpy(entry, value, N * 4);
        }
        Upload(N, isInteger, location, value);
    }
    static void Upload(int components, bool isInteger, int location, const float* value);

    uint32_t* m_Entries = nullptr;
    int m_Count = 0;
};
