#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DataBufferGLES;

// GPU skinning through transform feedback. The bone matrices of a pose
// buffer reach the skinning program by one of three methods: plain uniforms,
// a uniform buffer or a float texture. Device thread only.

// How the bone rows reach the program. Each bone is 12 floats: the first
// three rows of its column-major matrix.
class TFMethod
{
public:
    enum Kind
    {
        kUniform = 0,
        kUniformBuffer = 1,
        kTexture = 2,
    };
    explicit TFMethod(int kind) : m_Kind(kind) {}
    virtual ~TFMethod() = default;
    virtual float* BeginWrite(size_t floatCount) = 0;
    virtual void EndWrite() = 0;
    // The program's bones location (uniform, texture) or block index.
    virtual void Bind(int locationOrBlock) = 0;
    virtual void AfterDraw() = 0;
    virtual bool CanHandle(int boneCount) const = 0;
    int kind() const { return m_Kind; }

private:
    int m_Kind;
};

class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(kUniform) {}
    float* BeginWrite(size_t floatCount) override;
    void EndWrite() override {}
    void Bind(int location) override;
    void AfterDraw() override {}
    bool CanHandle(int boneCount) const override;
    static bool Handles(int boneCount);

private:
    std::vector<float> m_Values;
};

class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(kUniformBuffer) {}
    ~UniformBufferTFMethod() override;
    float* BeginWrite(size_t floatCount) override;
    void EndWrite() override;
    void Bind(int blockIndex) override;
    void AfterDraw() override;
    bool CanHandle(int boneCount) const override;
    static bool Handles(int boneCount);

private:
    DataBufferGLES* m_Buffer = nullptr;
};

class TextureTFMethod : public TFMethod
{
public:
    TextureTFMethod() : TFMethod(kTexture) {}
    ~TextureTFMethod() override;
    float* BeginWrite(size_t floatCount) override;
    void EndWrite() override;
    void Bind(int location) override;
    void AfterDraw() override;
    bool CanHandle(int boneCount) const override;
    static bool Handles(int boneCount);

private:
    uint32_t m_Textures[3] = {};
    int m_Heights[3] = {};
    std::vector<float> m_Values;
    int m_BoneCount = 0;
    int m_Current = 0;
};

// The device's pose buffer: the bone count (rounded up to a multiple of 8)
// and its method (null until the first update).
class GPUSkinPoseBuffer
{
public:
    virtual int GetBoneCount() const = 0;
    virtual ~GPUSkinPoseBuffer() = default;
};

class TransformFeedbackSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    ~TransformFeedbackSkinPoseBuffer() override;
    int GetBoneCount() const override { return m_BoneCount; }
    // Stores the matrices' rows through the method, choosing one first.
    void Update(const float* boneMatrices, int boneCount);
    TFMethod* method() const { return m_Method; }

private:
    int m_BoneCount = 0;
    TFMethod* m_Method = nullptr;
};

// The cache's key of a skinning configuration.
uint64_t SkinningProgramKeyGLES(uint32_t channelMask, int bonesPerVertex, int methodKind, int boneCount);
// The generated GLSL ES 3.00 vertex program of a configuration.
std::string SkinningVertexSourceGLES(uint32_t channelMask, int bonesPerVertex, int methodKind, int boneCount);
// Programs cached so far, and queued jobs (for tests and tools).
size_t SkinningProgramCountGLES();
size_t QueuedSkinningJobCountGLES();
// Deletes the shared fragment shader and every cached program.
void ReleaseSkinningProgramsGLES();
