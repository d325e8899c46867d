#pragma once

#include <chrono>
#include <cstdint>
#include <pthread.h>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Gfx/GLES/EntryPointListGLES.h"

// The GL feature level the OpenGL ES back end runs at.
enum GfxLevelGLES : int32_t
{
    kGfxLevelNone = 0,
    kGfxLevelES2 = 1,
    kGfxLevelES3 = 2,
    kGfxLevelES31 = 3,
    kGfxLevelES31AEP = 4,
    kGfxLevelCoreFirst = 6, // OpenGL 3.2 core
    kGfxLevelCoreLast = 13,
};

inline bool IsGfxLevelES(int level)
{
    return level >= kGfxLevelES2 && level <= kGfxLevelES31AEP;
}
inline bool IsGfxLevelCore(int level)
{
    return level >= kGfxLevelCoreFirst && level <= kGfxLevelCoreLast;
}

// The level the device is initialised at: a request for level 4 follows the
// rendering API the application layer chose (2 -> 1, 3 -> 2, 4 and 5 -> one
// less, anything else 4); any other request is kept.
int GLESLevelForRequest(int requestedLevel, int renderingAPI);

// Index of each entry of the table.
enum GLEntryGLES
{
#define ORVEX_GLES_ENTRY_INDEX(Name) kGL_##Name,
    ORVEX_GLES_ENTRIES(ORVEX_GLES_ENTRY_INDEX)
#undef ORVEX_GLES_ENTRY_INDEX
        kGLEntryCount
};
const char* GetGLEntryName(int entry); // "glActiveTexture", ...

// Looks a GL function up by name; null when absent.
typedef void* (*GLResolverGLES)(const char* name);
// The process-image lookup (the image is opened once, on first use).
void* ResolveGLProcessSymbol(const char* name);

class CallLayerGLES;
// The call site a debug message is attributed to.
struct DebugCallSiteGLES
{
    const char* function = nullptr;
    const char* file = nullptr;
    long line = 0;
};

class DebugGLES
{
public:
    explicit DebugGLES(CallLayerGLES* owner) : m_Owner(owner) {}
    CallLayerGLES* owner() const { return m_Owner; }
    DebugCallSiteGLES callSite;

private:
    CallLayerGLES* m_Owner;
};

// Prints one driver debug message the way the debug callback does; answers
// whether it was printed (the one dropped Tegra message is not).
bool PrintDebugMessageGLES(unsigned source, unsigned type, unsigned id, unsigned severity,
                           const char* message, const DebugCallSiteGLES* site, bool isTegra);

class TranslateGLES;

struct RectIntGLES
{
    int32_t x, y, width, height;
};

// The gateway to GL of the OpenGL ES back end: the resolved entry table and
// the wrapped operations. Used only by the thread that owns the GL context.
class CallLayerGLES
{
public:
    CallLayerGLES();
    ~CallLayerGLES();
    CallLayerGLES(const CallLayerGLES&) = delete;
    CallLayerGLES& operator=(const CallLayerGLES&) = delete;

    // Tests hand in a resolver of their own (a fake driver); the default
    // looks names up in the process image.
    void SetResolver(GLResolverGLES resolver) { m_Resolver = resolver ? resolver : &ResolveGLProcessSymbol; }

    // Records the context, publishes this layer, stores and loads for the
    // level. Capabilities that need entries the driver lacks are cleared.
    void Init(int& level);
    // Fills the entry table for the level; never fails.
    void LoadEntryPoints(int level);
    // Clears each capability flag whose entries were not found, so a guarded
    // entry is never called null.
    void ClearCapabilitiesWithoutEntries();

    bool HasExtension(const char* name) const;
    EngineString GetExtensionString() const;
    // 0 vendor, 1 renderer, 2 version, 3 extensions.
    const char* GetDriverString(int which) const;
    // 0 flush, 1 finish, anything else nothing.
    void Submit(int mode);

    void EnableDebugOutput();
    void InsertDebugMessage(const char* text);
    void SetObjectLabel(int kind, unsigned name, const char* label);
    void GetObjectLabel(int kind, unsigned name, int bufferSize, int* length, char* label);

    // Calls an entry with the given signature; while tracing, counts the
    // call; while timing, adds the time the driver took to the driver time.
    template <class Signature, class... Args> auto Call(int index, Args... args)
    {
        if (m_Tracing)
            ++m_CallCounts[index];
        const DriverClock clock(m_Timing ? &m_DriverNanoseconds : nullptr);
        return reinterpret_cast<Signature*>(m_Entries[index])(args...);
    }
    // Call counting, for tests and tools: on, off, and the count of one entry.
    void SetTracing(bool on) { m_Tracing = on; }
    void ClearCallCounts();
    uint32_t callCount(int index) const { return m_CallCounts[index]; }
    uint32_t totalCallCount() const;
    // Driver timing, for benchmarks: on, off, and the time spent inside the
    // driver's entries (the table's calls and Submit) since the last clear.
    void SetDriverTiming(bool on) { m_Timing = on; }
    void ClearDriverTime() { m_DriverNanoseconds = 0; }
    uint64_t driverNanoseconds() const { return m_DriverNanoseconds; }

    // --- Bound-state shadow (StateCacheGLES.cpp) ---
    // Makes the shadow describe the current context and trusts it from then on.
    void ResetState();
    bool cacheValid() const { return m_State.valid; }
    // The filtered cases return inline; the rest reach GL out of line.
    void Enable(int capability)
    {
        if (m_State.valid && ((m_State.enabledCaps >> capability) & 1) != 0)
            return;
        EnableSlow(capability);
    }
    void Disable(int capability)
    {
        if (m_State.valid && ((m_State.enabledCaps >> capability) & 1) == 0)
            return;
        DisableSlow(capability);
    }
    bool IsEnabled(int capability) const { return (m_State.enabledCaps >> capability) & 1; }
    void UseProgram(uint32_t program, bool usesPatches = false)
    {
        if (m_State.valid && m_State.program == program)
            return;
        UseProgramSlow(program, usesPatches);
    }
    uint32_t currentProgram() const { return m_State.program; }
    void BindFramebuffer(int slot, uint32_t name);
    uint32_t boundFramebuffer(int slot) const { return m_State.framebuffers[slot & 1]; }
    // Answers the GL target the buffer was bound to.
    uint32_t BindBuffer(uint32_t name, int targetIndex);
    void UnbindBuffer(int targetIndex);
    void BindElementArrayBuffer(uint32_t name);
    void BindDrawIndirectBuffer(uint32_t name);
    void BindUniformBufferBase(int index, uint32_t name);
    void BindTransformFeedbackBase(int index, uint32_t name);
    void BindShaderStorageBase(int index, uint32_t name);
    void BindAtomicCounterBase(int index, uint32_t name);
    void BindVertexArray(uint32_t name);
    void CreateVertexArray(uint32_t& name);
    void DeleteVertexArray(uint32_t& name);
    void SetVertexAttrib(int index, uint32_t buffer, int kind, int components, int format, int stride,
                         uintptr_t offset);
    void DisableVertexAttrib(int index);
    // Attributes 0 to 10 the shadow holds enabled.
    uint32_t enabledVertexAttribs() const { return m_State.enabledAttribs; }
    void SetPatchVertices(int count);
    // The engine's stencil record: enable, read mask, write mask, then front
    // compare, pass, fail, depth-fail, then the same for the back.
    void SetStencilState(const uint8_t* state, int reference);
    void SetWireframe(bool on);
    void SetCullMode(int mode);
    int cullMode() const { return m_State.cullMode; }
    void ActivateTextureUnit(int unit)
    {
        if (m_State.valid && m_State.activeUnit == unit)
            return;
        ActivateTextureUnitSlow(unit);
    }
    int activeTextureUnit() const { return m_State.activeUnit; }
    void BindTexture(uint32_t name, int dimension)
    {
        const int unit = m_State.activeUnit;
        if (unit < 0 || unit >= 32 || (m_State.valid && m_State.textures[unit] == name))
            return;
        BindTextureSlow(unit, name, dimension);
    }
    void SetTexture(int unit, uint32_t name, int dimension)
    {
        if (unit < 0 || unit >= 32)
            return;
        ActivateTextureUnit(unit);
        BindTexture(name, dimension);
    }
    uint32_t boundTexture(int unit) const { return m_State.textures[unit]; }
    void BindSampler(int unit, uint32_t name);
    int GetInteger(uint32_t pname);
    void GetFramebufferBits(int (&bits)[10]);

    void DrawArrays(int topology, int first, int count, int instances);
    void DrawElements(int topology, uintptr_t indexOffset, int count, int baseVertex, int instances);
    void DrawTransformFeedback(int topology, int count);
    void DrawArraysIndirect(int topology, uintptr_t offset);
    void Clear(uint32_t bits, const float (&color)[4], float depth, int stencil);
    void SetDrawBuffers(uint32_t framebuffer, int count, const uint32_t* buffers);

    // --- Buffer objects (BufferCallsGLES.cpp); targets are buffer target indices ---
    uint32_t CreateBuffer(int target, size_t size, const void* data, uint32_t usage);
    void BufferData(uint32_t name, int target, size_t size, const void* data, uint32_t usage);
    void BufferSubData(uint32_t name, int target, size_t offset, size_t size, const void* data);
    void* MapBufferRange(uint32_t name, int target, size_t offset, size_t length, uint32_t access);
    void UnmapBuffer(uint32_t name, int target);
    void FlushMappedBufferRange(uint32_t name, int target, size_t offset, size_t length);
    void CopyBufferSubData(uint32_t source, uint32_t destination, size_t sourceOffset,
                           size_t destinationOffset, size_t size);
    void ClearBuffer(uint32_t name, int target);
    void ClearBufferRange(uint32_t name, int target, size_t offset, size_t size);
    // Forgets every cached binding of the name, deletes it; the name becomes -1.
    void DeleteBuffer(uint32_t& name);

    // --- Textures and samplers (TextureCallsGLES.cpp) ---
    // Names 0 and -1 mean no texture. Dimensions are the engine's: 2 = 2D,
    // 3 = 3D, 4 = cube. Operations that bind for their own work rebind what
    // the active unit held, so the shadow stays true.
    uint32_t GenTexture();
    uint32_t CreateTexture(int dimension, int formatRow, int mipCount, int width, int height, int depth,
                           bool generateMipmaps);
    // Answers the mip count actually allocated (levels below the format's
    // minimum block size dropped). A texture with immutable storage keeps it.
    int AllocateTextureStorage(uint32_t name, int dimension, int formatRow, int mipCount, int width,
                               int height, int depth, bool generateMipmaps);
    // The caller binds the texture first.
    bool CreateSparseTexture(int dimension, int formatRow, int mipCount, int width, int height,
                             int& tileWidth, int& tileHeight, int& sparseLevels);
    void CommitSparseRegion(int dimension, int level, int x, int y, int z, int width, int height, int depth,
                            bool commit);
    // Face 0 to 5 for a cube face, -1 for the dimension's target; the caller binds.
    void UploadTextureImage(int dimension, int face, int formatRow, int level, int width, int height,
                            int depth, size_t byteSize, const void* data);
    void UploadTextureSubImage(uint32_t texture, int dimension, int formatRow, int level, int x, int y, int z,
                               int width, int height, int depth, size_t byteSize, const void* data);
    void GenerateMipmaps(uint32_t texture, int dimension);
    // Unbinds the name from every unit that holds it, deletes it; name := -1.
    void DeleteTexture(uint32_t& name);
    // On the texture bound to the active unit. Compare mode 0 compares against
    // the reference, 1 turns comparing off, others change nothing; sRGB decode
    // mode 1 skips decoding, 0 decodes, others change nothing.
    void SetTextureSamplerParams(int dimension, int filter, int wrap, int anisotropy, float mipBias,
                                 bool hasMipmaps, int compareMode, int sRGBDecodeMode);
    void SetTextureSwizzle(int dimension, int swizzleIndex);
    uint32_t CreateSamplerObject(int filter, int wrap, int anisotropy);
    void DeleteSamplerObject(uint32_t& name);

    // --- Framebuffers and renderbuffers (FramebufferCallsGLES.cpp) ---
    uint32_t CreateFramebuffer();
    uint32_t GetBoundFramebuffer(int slot) const { return boundFramebuffer(slot); }
    // With report bit 0 an incomplete framebuffer is described in the log.
    bool CheckFramebuffer(uint32_t framebuffer, uint32_t report);
    void DeleteFramebuffer(uint32_t& name, uint32_t backBufferFramebuffer);
    // Buffer kind 0 colour, 1 depth, 2 stencil, 3 colour and depth. A read
    // attachment index of 1 leaves the read buffer as it is.
    void BlitFramebuffer(uint32_t source, int readAttachment, uint32_t destination, uint32_t intermediate,
                         const RectIntGLES& sourceRect, const RectIntGLES& destinationRect, int bufferKind);
    // Only with framebuffer blits: the rectangle (0, 0, width, height) onto itself.
    void ResolveFramebuffer(uint32_t source, int readAttachment, uint32_t destination, int width, int height,
                            int bufferKind);
    uint32_t CreateRenderbuffer(int samples, int formatRow, int width, int height);
    // The same for a GL internal format that has no format row (stencil only).
    uint32_t CreateRenderbufferWithInternalFormat(int samples, uint32_t internalFormat, int width,
                                                  int height);
    void DeleteRenderbuffer(uint32_t& name);

    // --- Shader and program objects (Programs/ShaderCallsGLES.cpp) ---
    // Names 0 and -1 both mean no object; deleting sets the name to -1.
    // Stages are the translation table's: 0 vertex, 1 tessellation control,
    // 2 tessellation evaluation, 3 geometry, 4 fragment, 5 compute.
    uint32_t CreateShader(int stage, const char* source);
    // Reports a failed compile (the source, the stage and the driver's log)
    // and deletes the shader.
    bool CheckShader(uint32_t& name);
    void DeleteShader(uint32_t& name);
    // Attaches the non-zero shaders in argument order; does not link.
    uint32_t CreateProgram(uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation, uint32_t geometry,
                           uint32_t fragment);
    // Created and linked; the caller checks the link.
    uint32_t CreateComputeProgram(uint32_t compute);
    void LinkProgram(uint32_t program);
    // Reports a failed link and deletes the program (unbinding it when current).
    bool CheckProgram(uint32_t& name);
    void DeleteProgram(uint32_t& name);

    int level() const { return m_Level; }
    void* entry(int index) const { return m_Entries[index]; }
    void setEntry(int index, void* fn) { m_Entries[index] = fn; }
    template <class F> F fn(int index) const { return reinterpret_cast<F>(m_Entries[index]); }
    DebugGLES* debug() const { return m_Debug; }
    TranslateGLES* translate() const { return m_Translate; }
    const void* context() const { return m_Context; }

private:
    void* Resolve(const char* name) const { return m_Resolver(name); }
    void FillIfNull(int index, const char* name);

    struct VertexAttribRecord
    {
        uintptr_t offset;
        int32_t stride;
        uint32_t buffer;
        uint8_t format;
    };
    struct StateCache
    {
        uint32_t program;
        uint32_t usesPatches;
        uint32_t framebuffers[2];
        uint32_t buffers[14];
        uint32_t uniformBases[64];
        uint32_t transformFeedbackBases[4];
        uint32_t shaderStorageBases[24];
        uint32_t atomicCounterBases[8];
        uint32_t vertexArray;
        VertexAttribRecord attribs[11];
        uint32_t defaultVertexArray;
        uint32_t enabledAttribs;
        int32_t cullMode;
        int32_t patchVertices;
        const uint8_t* stencilState;
        int32_t stencilReference;
        uint64_t enabledCaps;
        uint32_t wireframe;
        int32_t activeUnit;
        uint32_t textures[32];
        int32_t textureDimensions[32];
        uint32_t samplers[32];
        bool valid;
    };
    void BindBufferBase(uint32_t target, uint32_t* bases, int count, int index, uint32_t name);
    void EnableSlow(int capability);
    void DisableSlow(int capability);
    void UseProgramSlow(uint32_t program, bool usesPatches);
    void ActivateTextureUnitSlow(int unit);
    void BindTextureSlow(int unit, uint32_t name, int dimension);
    void UnbindAfterUpdate(int target);

    // Adds the time from its construction to its end to a total, when it has one.
    class DriverClock
    {
    public:
        explicit DriverClock(uint64_t* total) : m_Total(total), m_Start(total != nullptr ? Now() : 0) {}
        ~DriverClock()
        {
            if (m_Total != nullptr)
                *m_Total += Now() - m_Start;
        }
        DriverClock(const DriverClock&) = delete;
        DriverClock& operator=(const DriverClock&) = delete;

    private:
        static uint64_t Now()
        {
            return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
        }
        uint64_t* m_Total;
        uint64_t m_Start;
    };

    void* m_Entries[kGLEntryCount];
    uint32_t m_CallCounts[kGLEntryCount];
    bool m_Tracing;
    bool m_Timing = false;
    uint64_t m_DriverNanoseconds = 0;
    StateCache m_State;
    GLResolverGLES m_Resolver;
    TranslateGLES* m_Translate;
    DebugGLES* m_Debug;
    const void* m_Context;
    pthread_t m_Thread;
    int m_Level;
};

// The process-wide current call layer; set by Init, never cleared.
CallLayerGLES* GetCallLayerGLES();
void SetCallLayerGLES(CallLayerGLES* layer);
