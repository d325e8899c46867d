/*
 * Connects the renderer to the OpenGL ES driver: it finds the driver's functions at run time,
 * decides which capabilities can be used and routes debug messages and object labels. Init drives
 * the sequence: entry points are loaded first, capabilities are then queried through them, and
 * flags whose functions are missing are cleared. Later code tests those flags before calling
 * through the entry table. The table, the cached GL state and the call counters belong to one
 * layer object, while a global pointer names the current one. Extension names are looked up
 * differently for ES 2 and for later levels.
 */
#include "Runtime/Gfx/GLES/CallLayerGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

#include "Platform/iOS/OpenGLES/EAGLContext.h"
#include "Runtime/Foundation/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GLES/GraphicsCapsGLES.h"
#include "Runtime/Gfx/GLES/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
// Generated from the entry list by joining "gl" with each name, so Flush becomes "glFlush". The
// kGL_ constants index this table, which means their order has to match the list.
const char* const kEntryNames[] = {
#define ORVEX_GLES_ENTRY_NAME(Name) "gl" #Name,
    ORVEX_GLES_ENTRIES(ORVEX_GLES_ENTRY_NAME)
#undef ORVEX_GLES_ENTRY_NAME
};

// Set by Init through SetCallLayerGLES. It does not own the layer.
CallLayerGLES* s_Current = nullptr;

std::once_flag s_ImageOnce;
void* s_Image = nullptr;

// GL identifiers of the object-label kinds (buffer ... framebuffer).
const GLenum kLabelKindsKHR[] = {GL_BUFFER_KHR,         GL_SHADER_KHR,  GL_PROGRAM_KHR,
                                 GL_VERTEX_ARRAY_KHR,   GL_QUERY_KHR,   GL_PROGRAM_PIPELINE_KHR,
                                 GL_TRANSFORM_FEEDBACK, GL_SAMPLER_KHR, GL_TEXTURE,
                                 GL_RENDERBUFFER,       GL_FRAMEBUFFER};
// Holds the same eleven kinds in the same order as the table above, because one kind number
// indexes both. EXT_debug_label uses its own enums for buffers, shaders and some others.
const GLenum kLabelKindsEXT[] = {GL_BUFFER_OBJECT_EXT,
                                 GL_SHADER_OBJECT_EXT,
                                 GL_PROGRAM_OBJECT_EXT,
                                 GL_VERTEX_ARRAY_OBJECT_EXT,
                                 GL_QUERY_OBJECT_EXT,
                                 GL_PROGRAM_PIPELINE_OBJECT_EXT,
                                 GL_TRANSFORM_FEEDBACK,
                                 GL_SAMPLER,
                                 GL_TEXTURE,
                                 GL_RENDERBUFFER,
                                 GL_FRAMEBUFFER};

// Unknown values give an empty string, never null, because the result goes straight to a %s in
// PrintConsole. The two functions below do the same.
const char* SourceName(unsigned source)
{
    switch (source)
    {
    case GL_DEBUG_SOURCE_API:
        return "OpenGL";
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM:
        return "Windows";
    case GL_DEBUG_SOURCE_SHADER_COMPILER:
        return "Shader Compiler";
    case GL_DEBUG_SOURCE_THIRD_PARTY:
        return "Third Party";
    case GL_DEBUG_SOURCE_APPLICATION:
        return "Application";
    case GL_DEBUG_SOURCE_OTHER:
        return "Other";
    default:
        return "";
    }
}

const char* TypeName(unsigned type)
{
    switch (type)
    {
    case GL_DEBUG_TYPE_ERROR:
        return "error";
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR:
        return "deprecated behavior";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR:
        return "undefined behavior";
    case GL_DEBUG_TYPE_PORTABILITY:
        return "portability";
    case GL_DEBUG_TYPE_PERFORMANCE:
        return "performance";
    case GL_DEBUG_TYPE_OTHER:
        return "message";
    case GL_DEBUG_TYPE_MARKER:
        return "marker";
    case GL_DEBUG_TYPE_PUSH_GROUP:
        return "push group";
    case GL_DEBUG_TYPE_POP_GROUP:
        return "pop group";
    default:
        return "";
    }
}

const char* SeverityName(unsigned severity)
{
    switch (severity)
    {
    case GL_DEBUG_SEVERITY_HIGH:
        return "high";
    case GL_DEBUG_SEVERITY_MEDIUM:
        return "medium";
    case GL_DEBUG_SEVERITY_LOW:
        return "low";
    case GL_DEBUG_SEVERITY_NOTIFICATION:
        return "notification";
    default:
        return "";
    }
}

// Called by the driver. The user pointer is the call site that EnableDebugOutput registered, which
// tells where in the engine the GL call was made. The length parameter is unused, as GL passes a
// null-terminated message.
void GL_APIENTRY DebugCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei,
                               const GLchar* message, const void* user)
{
    PrintDebugMessageGLES(source, type, id, severity, message, static_cast<const DebugCallSiteGLES*>(user),
                          GetGraphicsCaps().gles.isTegra);
}
} // namespace

// Changes nothing unless the request is for kGfxLevelES31AEP. In that case rendering APIs 2 to 5
// map to levels 1 to 4, so API 3 gives level 2; any other API keeps the requested level.
int GLESLevelForRequest(int requestedLevel, int renderingAPI)
{
    if (requestedLevel != kGfxLevelES31AEP)
        return requestedLevel;
    return renderingAPI >= 2 && renderingAPI <= 5 ? renderingAPI - 1 : kGfxLevelES31AEP;
}

const char* GetGLEntryName(int entry)
{
    return entry >= 0 && entry < kGLEntryCount ? kEntryNames[entry] : "";
}

void* ResolveGLProcessSymbol(const char* name)
{
    // A null path gives a handle for the running program, so dlsym searches what is already loaded
    // and no library path is needed. call_once makes this happen a single time even with several
    // threads. If opening failed, every lookup returns null.
    std::call_once(s_ImageOnce, [] { s_Image = dlopen(nullptr, RTLD_LOCAL | RTLD_LAZY); });
    return s_Image != nullptr ? dlsym(s_Image, name) : nullptr;
}

bool PrintDebugMessageGLES(unsigned source, unsigned type, unsigned id, unsigned severity,
                           const char* message, const DebugCallSiteGLES* site, bool isTegra)
{
    const char* function = site != nullptr && site->function != nullptr ? site->function : "";
    const char* file = site != nullptr && site->file != nullptr ? site->file : "";
    long line = site != nullptr ? site->line : 0;
    // Needs the Tegra flag, this message ID and a call site of glClear together; the same ID from
    // another function is still printed.
    if (isTegra && id == 131222 && std::strcmp(function, "glClear") == 0)
        return false;
    PrintConsole("OPENGL DEBUG: %s: %s(%s) %d: %s (%s:%ld, %s)\n", SourceName(source), TypeName(type),
                 SeverityName(severity), static_cast<int>(id), message != nullptr ? message : "", file, line,
                 function);
    return true;
}

CallLayerGLES* GetCallLayerGLES()
{
    return s_Current;
}
void SetCallLayerGLES(CallLayerGLES* layer)
{
    s_Current = layer;
}

// Leaves the entry table empty, so no GL call can go through this object until Init has run. The
// context and thread are taken from the caller, and symbols are resolved from the process by
// default.
CallLayerGLES::CallLayerGLES()
    : m_Entries{}, m_CallCounts{}, m_Tracing(false), m_State{}, m_Resolver(&ResolveGLProcessSymbol),
      m_Translate(new TranslateGLES()), m_Debug(new DebugGLES(this)),
      m_Context(ios::EAGLContext::CurrentContext()), m_Thread(pthread_self()), m_Level(kGfxLevelNone)
{
    for (int32_t& dimension : m_State.textureDimensions)
        dimension = 2;
}

void CallLayerGLES::ClearCallCounts()
{
    for (uint32_t& count : m_CallCounts)
        count = 0;
}

// Adds up the counters of all entries. The sum is unsigned 32-bit and wraps on overflow.
uint32_t CallLayerGLES::totalCallCount() const
{
    uint32_t total = 0;
    for (uint32_t count : m_CallCounts)
        total += count;
    return total;
}

CallLayerGLES::~CallLayerGLES()
{
    delete m_Translate;
    delete m_Debug;
}

// Brings the layer up on the calling thread's current context. The order matters, because each
// step uses what the earlier ones left behind: capability queries need loaded entries, and debug
// output needs flags already checked against those entries.
void CallLayerGLES::Init(int& level)
{
    m_Context = ios::EAGLContext::CurrentContext();
    SetCallLayerGLES(this);
    GetGraphicsCaps().gles.glLevel = level;
    LoadEntryPoints(level);
    InitGraphicsCapsGLES(*this, GetGraphicsCaps(), level);
    // Stored again although LoadEntryPoints set it, because level is a reference that was handed
    // to the capability setup in between; the value it holds now is the one kept.
    m_Level = level;
    // Has to follow the capability query, whose flags it corrects, and come before
    // EnableDebugOutput, which calls its entries without testing them for null.
    ClearCapabilitiesWithoutEntries();
    m_Translate->Init(level);
    InitRenderTextureFormatsGLES(*this, GetGraphicsCaps());
    if (GetGraphicsCaps().gles.hasDebugOutput)
        EnableDebugOutput();
    // From here on GLSL programs are built through this back end.
    RegisterGpuProgramFactoryGLES();
}

// Keeps an entry that was already found. The order of calls for one index is therefore an order of
// preference: the first name that resolves wins.
void CallLayerGLES::FillIfNull(int index, const char* name)
{
    if (m_Entries[index] == nullptr)
        m_Entries[index] = Resolve(name);
}

void CallLayerGLES::LoadEntryPoints(int level)
{
    // Set before anything else because HasExtension, used in step 9, chooses its query method by
    // level.
    m_Level = level;
    // Clears pointers from an earlier load. Otherwise FillIfNull would keep them and never try the
    // new names.
    for (void*& entry : m_Entries)
        entry = nullptr;
        // 1. Core names, assigned whether found or not.
#define ORVEX_GLES_LOAD_CORE(Name) m_Entries[kGL_##Name] = Resolve("gl" #Name);
    // HasExtension calls glGetString, glGetIntegerv and glGetStringi through this table, so those
    // must be loaded before the extension checks of step 9.
    ORVEX_GLES_CORE_ENTRIES(ORVEX_GLES_LOAD_CORE)
    // 2. Tessellation patch parameters.
    m_Entries[kGL_PatchParameteri] = Resolve("glPatchParameteri");
    FillIfNull(kGL_PatchParameteri, "glPatchParameteriOES");
    FillIfNull(kGL_PatchParameteri, "glPatchParameteriEXT");
    m_Entries[kGL_PatchParameterfv] = Resolve("glPatchParameterfv");
    FillIfNull(kGL_PatchParameterfv, "glPatchParameterfvOES");
    FillIfNull(kGL_PatchParameterfv, "glPatchParameterfvEXT");
    // 3. Later core names.
    ORVEX_GLES_LATE_CORE_ENTRIES(ORVEX_GLES_LOAD_CORE)
#undef ORVEX_GLES_LOAD_CORE
    // 4. Buffer storage.
    FillIfNull(kGL_BufferStorage, "glBufferStorage");
    // Used when the core name did not resolve.
    FillIfNull(kGL_BufferStorage, "glBufferStorageEXT");
    // 5. Multisampling: the EXT renderbuffer entry wins over the core one.
    if (void* ext = Resolve("glRenderbufferStorageMultisampleEXT"))
        m_Entries[kGL_RenderbufferStorageMultisample] = ext;
    FillIfNull(kGL_FramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    // The IMG, APPLE and NV variants are tried in this order and matter just when neither the core
    // nor the EXT entry was found.
    FillIfNull(kGL_RenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    FillIfNull(kGL_FramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    FillIfNull(kGL_RenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    FillIfNull(kGL_ResolveMultisampleFramebuffer, "glResolveMultisampleFramebufferAPPLE");
    FillIfNull(kGL_RenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");
    // 6. Debug output and labels.
    const char* suffix = IsGfxLevelCore(level) ? "" : "KHR";
    // These entries are retried with the suffix added to their own table name. Below core levels,
    // glObjectLabel is looked up as glObjectLabelKHR; for a core level the suffix is empty and the
    // plain name is tried again.
    const int debugEntries[] = {kGL_DebugMessageControl, kGL_DebugMessageCallback, kGL_DebugMessageInsert,
                                kGL_ObjectLabel,         kGL_GetObjectLabel,       kGL_PushDebugGroup,
                                kGL_PopDebugGroup};
    for (int index : debugEntries)
    {
        EngineString name(kEntryNames[index]);
        name += suffix;
        FillIfNull(index, name.c_str());
    }
    // The ARB names exist for the three message functions and not for labels or groups, so those
    // entries get no third attempt.
    FillIfNull(kGL_DebugMessageControl, "glDebugMessageControlARB");
    FillIfNull(kGL_DebugMessageCallback, "glDebugMessageCallbackARB");
    FillIfNull(kGL_DebugMessageInsert, "glDebugMessageInsertARB");
    // 7. Markers and EXT labels.
    FillIfNull(kGL_PushGroupMarker, "glPushGroupMarkerEXT");
    FillIfNull(kGL_PopGroupMarker, "glPopGroupMarkerEXT");
    FillIfNull(kGL_LabelObjectEXT, "glLabelObjectEXT");
    FillIfNull(kGL_GetObjectLabelEXT, "glGetObjectLabelEXT");
    // 8. Queries.
    FillIfNull(kGL_GenQueries, "glGenQueriesEXT");
    FillIfNull(kGL_DeleteQueries, "glDeleteQueriesEXT");
    FillIfNull(kGL_BeginQuery, "glBeginQueryEXT");
    FillIfNull(kGL_EndQuery, "glEndQueryEXT");
    FillIfNull(kGL_QueryCounter, "glQueryCounterEXT");
    FillIfNull(kGL_GetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    FillIfNull(kGL_GetQueryObjectuiv, "glGetQueryObjectuivEXT");
    // NV comes after EXT, so it is used only for entries that the EXT names left empty.
    FillIfNull(kGL_QueryCounter, "glQueryCounterNV");
    FillIfNull(kGL_GetQueryObjectui64v, "glGetQueryObjectui64vNV");
    // 9. Fallbacks of listed extensions.
    if (HasExtension("GL_OES_texture_3D"))
    {
        FillIfNull(kGL_TexImage3D, "glTexImage3DOES");
        FillIfNull(kGL_TexSubImage3D, "glTexSubImage3DOES");
    }
    if (HasExtension("GL_OES_vertex_array_object"))
    {
        FillIfNull(kGL_BindVertexArray, "glBindVertexArrayOES");
        FillIfNull(kGL_DeleteVertexArrays, "glDeleteVertexArraysOES");
        FillIfNull(kGL_GenVertexArrays, "glGenVertexArraysOES");
    }
    if (HasExtension("GL_EXT_disjoint_timer_query"))
        FillIfNull(kGL_GenQueries, "glGenQueriesEXT");
    // The else makes this a choice of one extension: the NV name is not tried when the EXT
    // extension is listed, even if its function failed to resolve. The sparse texture, base vertex
    // and blend barrier pairs below work the same way.
    if (HasExtension("GL_EXT_draw_buffers"))
        FillIfNull(kGL_DrawBuffers, "glDrawBuffersEXT");
    else if (HasExtension("GL_NV_draw_buffers"))
        FillIfNull(kGL_DrawBuffers, "glDrawBuffersNV");
    if (HasExtension("GL_NV_read_buffer"))
        FillIfNull(kGL_ReadBuffer, "glReadBufferNV");
    if (HasExtension("GL_NV_framebuffer_blit"))
        FillIfNull(kGL_BlitFramebuffer, "glBlitFramebufferNV");
    // The discard function takes the same target, count and attachment list as
    // glInvalidateFramebuffer, so it can fill that slot and be called through the same signature.
    if (HasExtension("GL_EXT_discard_framebuffer"))
        FillIfNull(kGL_InvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (HasExtension("GL_EXT_map_buffer_range"))
    {
        FillIfNull(kGL_MapBufferRange, "glMapBufferRangeEXT");
        FillIfNull(kGL_FlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        // Mapping a range is of no use without a way to unmap, so both suffixed names of the unmap
        // function are tried here as well.
        FillIfNull(kGL_UnmapBuffer, "glUnmapBufferOES");
        FillIfNull(kGL_UnmapBuffer, "glUnmapBufferEXT");
    }
    if (HasExtension("GL_OES_map_buffer"))
    {
        FillIfNull(kGL_MapBuffer, "glMapBufferOES");
        FillIfNull(kGL_UnmapBuffer, "glUnmapBufferOES");
    }
    if (HasExtension("GL_OES_get_program_binary"))
    {
        FillIfNull(kGL_GetProgramBinary, "glGetProgramBinaryOES");
        FillIfNull(kGL_ProgramBinary, "glProgramBinaryOES");
    }
    if (HasExtension("GL_OES_draw_elements_base_vertex"))
    {
        FillIfNull(kGL_DrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        FillIfNull(kGL_DrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (HasExtension("GL_EXT_draw_elements_base_vertex"))
    {
        FillIfNull(kGL_DrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        FillIfNull(kGL_DrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (HasExtension("GL_ARB_sparse_texture"))
        FillIfNull(kGL_TexPageCommitment, "glTexPageCommitmentARB");
    else if (HasExtension("GL_EXT_sparse_texture"))
        FillIfNull(kGL_TexPageCommitment, "glTexPageCommitmentEXT");
    if (HasExtension("GL_EXT_texture_storage"))
    {
        FillIfNull(kGL_TexStorage2D, "glTexStorage2DEXT");
        FillIfNull(kGL_TexStorage3D, "glTexStorage3DEXT");
    }
    if (HasExtension("GL_KHR_blend_equation_advanced"))
        FillIfNull(kGL_BlendBarrier, "glBlendBarrierKHR");
    else if (HasExtension("GL_NV_blend_equation_advanced"))
        FillIfNull(kGL_BlendBarrier, "glBlendBarrierNV");
}

// Turns off each capability whose functions did not all resolve. A driver can report an extension
// without exporting its functions, and code that trusts the flag would then call a null pointer.
// Flags are cleared here, never set.
void CallLayerGLES::ClearCapabilitiesWithoutEntries()
{
    GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // True when every listed entry was found; a single missing one is enough to fail.
    auto have = [this](std::initializer_list<int> entries)
    {
        for (int e : entries)
            if (m_Entries[e] == nullptr)
                return false;
        return true;
    };
    // Saved before the next check can clear the flag, because it decides which pair of label
    // functions is looked for: the KHR pair with debug output, the EXT pair without.
    bool khr = gles.hasDebugOutput;
    if (gles.hasDebugOutput &&
        !have({kGL_DebugMessageControl, kGL_DebugMessageCallback, kGL_DebugMessageInsert}))
        gles.hasDebugOutput = false;
    if (gles.hasDebugLabel && !(khr ? have({kGL_ObjectLabel, kGL_GetObjectLabel})
                                    : have({kGL_LabelObjectEXT, kGL_GetObjectLabelEXT})))
        gles.hasDebugLabel = false;
    if (gles.hasDebugMarkers && !have({kGL_PushGroupMarker, kGL_PopGroupMarker}))
        gles.hasDebugMarkers = false;
    if (gles.hasBufferStorage && !have({kGL_BufferStorage}))
        gles.hasBufferStorage = false;
    // All three are required, since a mapped range may need an explicit flush and has to be
    // unmapped. ClearBufferRange relies on this flag for its fallback.
    if (gles.hasMapBufferRange && !have({kGL_MapBufferRange, kGL_FlushMappedBufferRange, kGL_UnmapBuffer}))
        gles.hasMapBufferRange = false;
    if (gles.hasMapBuffer && !have({kGL_MapBuffer, kGL_UnmapBuffer}))
        gles.hasMapBuffer = false;
    if (gles.hasVertexArrayObjects &&
        !have({kGL_BindVertexArray, kGL_GenVertexArrays, kGL_DeleteVertexArrays}))
        gles.hasVertexArrayObjects = false;
    if (gles.hasDrawBaseVertex && !have({kGL_DrawElementsBaseVertex}))
        gles.hasDrawBaseVertex = false;
    if (gles.hasInvalidateFramebuffer && !have({kGL_InvalidateFramebuffer}))
        gles.hasInvalidateFramebuffer = false;
    if (gles.hasDrawBuffers && !have({kGL_DrawBuffers}))
        gles.hasDrawBuffers = false;
    if (gles.hasFramebufferBlit && !have({kGL_BlitFramebuffer}))
        gles.hasFramebufferBlit = false;
    if (gles.hasTextureStorage && !have({kGL_TexStorage2D}))
        gles.hasTextureStorage = false;
    if (gles.hasDisjointTimerQuery && !have({kGL_QueryCounter, kGL_GetQueryObjectui64v}))
        gles.hasDisjointTimerQuery = false;
}

// Tells whether the driver lists exactly this extension. The no-extensions argument makes every
// answer false, which also switches off the step 9 fallbacks in LoadEntryPoints.
bool CallLayerGLES::HasExtension(const char* name) const
{
    if (HasCommandLineArgument("no-extensions"))
        return false;
    auto getString = fn<const GLubyte*(GL_APIENTRYP)(GLenum)>(kGL_GetString);
    // ES 2 returns all names in one space-separated string; later levels are asked for one name at
    // a time.
    if (m_Level == kGfxLevelES2)
    {
        const char* all =
            getString != nullptr ? reinterpret_cast<const char*>(getString(GL_EXTENSIONS)) : nullptr;
        if (all == nullptr)
            return false;
        const char* match = std::strstr(all, name);
        // The character after the match must end the name. Masking with 0xdf turns both a space
        // (0x20) and the terminator into 0, while an underscore (0x5f) stays non-zero, so a longer
        // name that starts the same is rejected.
        return match != nullptr && (match[std::strlen(name)] & 0xdf) == 0;
    }
    auto getIntegerv = fn<void(GL_APIENTRYP)(GLenum, GLint*)>(kGL_GetIntegerv);
    auto getStringi = fn<const GLubyte*(GL_APIENTRYP)(GLenum, GLuint)>(kGL_GetStringi);
    if (getIntegerv == nullptr || getStringi == nullptr)
        return false;
    // Starts at 0 so that a query that writes nothing leads to an empty loop.
    GLint count = 0;
    getIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* each = reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, i));
        if (each != nullptr && std::strcmp(each, name) == 0)
            return true;
    }
    return false;
}

// Returns all extension names in one string. At ES 2 this is the driver's own string; otherwise
// the names are joined with a space before each, so the text begins with a space. It is empty if
// the needed entries are missing.
EngineString CallLayerGLES::GetExtensionString() const
{
    EngineString text;
    if (m_Level == kGfxLevelES2)
    {
        // Index 3 counts from GL_VENDOR and is GL_EXTENSIONS.
        const char* all = GetDriverString(3);
        if (all != nullptr)
            text = all;
        return text;
    }
    auto getIntegerv = fn<void(GL_APIENTRYP)(GLenum, GLint*)>(kGL_GetIntegerv);
    auto getStringi = fn<const GLubyte*(GL_APIENTRYP)(GLenum, GLuint)>(kGL_GetStringi);
    if (getIntegerv == nullptr || getStringi == nullptr)
        return text;
    GLint count = 0;
    getIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* each = reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, i));
        text += " ";
        if (each != nullptr)
            text += each;
    }
    return text;
}

const char* CallLayerGLES::GetDriverString(int which) const
{
    auto getString = fn<const GLubyte*(GL_APIENTRYP)(GLenum)>(kGL_GetString);
    if (getString == nullptr || which < 0 || which > 3)
        return nullptr;
    // Works because the vendor, renderer, version and extensions enums are consecutive, so 0 to 3
    // select them in that order. The string belongs to the driver and must not be freed.
    return reinterpret_cast<const char*>(getString(GL_VENDOR + which));
}

// Mode 0 flushes, which returns without waiting; mode 1 finishes, which blocks until the GPU is
// done. Other modes do nothing.
void CallLayerGLES::Submit(int mode)
{
    // Has to be a named local so that it lives to the end of the function and spans the driver
    // call. It gets a null target when timing is off.
    const DriverClock clock(m_Timing ? &m_DriverNanoseconds : nullptr);
    if (mode == 0 && m_Entries[kGL_Flush] != nullptr)
        fn<void(GL_APIENTRYP)()>(kGL_Flush)();
    else if (mode == 1 && m_Entries[kGL_Finish] != nullptr)
        fn<void(GL_APIENTRYP)()>(kGL_Finish)();
}

void CallLayerGLES::EnableDebugOutput()
{
    if (!GetGraphicsCaps().gles.hasDebugOutput)
        return;
    // The debug flavour this engine selects is the KHR one exactly when debug output is on.
    Enable(3); // GL_DEBUG_OUTPUT
    // With synchronous output the driver calls back on the calling thread before the GL call
    // returns, so the call site the callback reads still belongs to that call.
    Enable(4); // GL_DEBUG_OUTPUT_SYNCHRONOUS
    m_Debug->callSite = DebugCallSiteGLES();
    // The driver keeps this address and passes it to each callback, so m_Debug has to exist for as
    // long as messages can arrive.
    fn<void(GL_APIENTRYP)(GLDEBUGPROC, const void*)>(kGL_DebugMessageCallback)(&DebugCallback,
                                                                               &m_Debug->callSite);
    auto control = fn<void(GL_APIENTRYP)(GLenum, GLenum, GLenum, GLsizei, const GLuint*, GLboolean)>(
        kGL_DebugMessageControl);
    // Later rules override earlier ones: everything is switched on first, then the noisy groups
    // are switched off. Put another way, moving this call to the end would bring all of them back.
    control(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    control(GL_DONT_CARE, GL_DEBUG_TYPE_OTHER, GL_DEBUG_SEVERITY_LOW, 0, nullptr, GL_FALSE);
    for (GLenum type : {GL_DEBUG_TYPE_OTHER, GL_DEBUG_TYPE_PUSH_GROUP, GL_DEBUG_TYPE_POP_GROUP})
        control(GL_DONT_CARE, type, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr, GL_FALSE);
}

void CallLayerGLES::InsertDebugMessage(const char* text)
{
    if (!GetGraphicsCaps().gles.hasDebugOutput)
        return;
    // The length -1 tells GL that the text is null-terminated.
    fn<void(GL_APIENTRYP)(GLenum, GLenum, GLuint, GLenum, GLsizei, const GLchar*)>(kGL_DebugMessageInsert)(
        GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 0, GL_DEBUG_SEVERITY_NOTIFICATION, -1, text);
}

// Names a GL object for debugging tools. kind runs from 0 to 10 and indexes the label tables;
// anything outside that range is ignored, as is every call without label support.
void CallLayerGLES::SetObjectLabel(int kind, unsigned name, const char* label)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    if (!gles.hasDebugLabel || kind < 0 || kind > 10)
        return;
    // The two functions mark a null-terminated label differently: the KHR one takes length -1, the
    // EXT one 0.
    if (gles.hasDebugOutput)
        fn<void(GL_APIENTRYP)(GLenum, GLuint, GLsizei, const GLchar*)>(kGL_ObjectLabel)(kLabelKindsKHR[kind],
                                                                                        name, -1, label);
    else
        fn<void(GL_APIENTRYP)(GLenum, GLuint, GLsizei, const GLchar*)>(kGL_LabelObjectEXT)(
            kLabelKindsEXT[kind], name, 0, label);
}

void CallLayerGLES::GetObjectLabel(int kind, unsigned name, int bufferSize, int* length, char* label)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // Returning here leaves length and label untouched, so the caller has to initialise both.
    if (!gles.hasDebugLabel || kind < 0 || kind > 10)
        return;
    // Both variants share one signature, so a single cast serves either. The function and the kind
    // table must be picked by the same flag, because the enums differ.
    auto get = fn<void(GL_APIENTRYP)(GLenum, GLuint, GLsizei, GLsizei*, GLchar*)>(
        gles.hasDebugOutput ? kGL_GetObjectLabel : kGL_GetObjectLabelEXT);
    get(gles.hasDebugOutput ? kLabelKindsKHR[kind] : kLabelKindsEXT[kind], name, bufferSize, length, label);
}
