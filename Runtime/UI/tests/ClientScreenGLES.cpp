/*
 * Builds an OpenGL ES device on the shared test context, gives it a framebuffer of its own
 * renderbuffers as back buffer, and installs as the engine's device either that device or a client
 * that wraps it. Creation runs in a fixed order: context, device, surfaces, framebuffer, then the
 * client. Members record how far it got, and the destructor picks its path from them. The context
 * pointer, display hooks, graphics caps and texture-ID map are process-wide, so two screens must
 * not live at once.
 */
#include "Runtime/UI/tests/ClientScreenGLES.h"

#include "Runtime/Gfx/GLES/DisplaySurfacesGLES.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"

namespace
{
// At file scope because the display hook is a plain function pointer without arguments and has no
// screen to ask for its context.
ios::EAGLContext* s_Context = nullptr;

void MakeTestContextCurrent()
{
    ios::EAGLContext::SetCurrentContext(s_Context);
}

class Screen final : public ClientScreenGLES
{
public:
    Screen(int size, Mode mode) : m_Size(size), m_Mode(mode) {}

    bool Create()
    {
        s_Context = GetGLESTestContext();
        if (s_Context == nullptr)
            return false;
        GetGraphicsCaps().SetDefaults();
        TextureIdMap::Initialize();
        {
            ConsoleCapture console;
            m_Device = static_cast<GfxDeviceGLES*>(
                CreateGfxDeviceGLES(GetGLESTestContextMajorVersion() >= 3 ? 11 : 8, false));
        }
        if (m_Device == nullptr)
            return false;
        // Each surface needs its size and sample count before its storage is made, and its storage
        // before its renderbuffer is attached below.
        CallLayerGLES& gl = m_Device->callLayer();
        m_Color.width = m_Color.height = m_Size;
        m_Color.samples = 1;
        m_Color.colorSurface = 1;
        CreateColorSurfaceStorage(gl, m_Color, 3);
        m_Depth.width = m_Depth.height = m_Size;
        m_Depth.samples = 1;
        CreateDepthSurfaceStorage(gl, m_Depth, gl.translate()->depthFormatRow(2));
        m_Screen = gl.CreateFramebuffer();
        gl.BindFramebuffer(0, m_Screen);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_Color.renderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth.renderbuffer);
        // The same renderbuffer serves depth and stencil, so the depth format has to carry stencil
        // bits too.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  m_Depth.renderbuffer);
        m_Device->UseBackBufferFramebuffer(m_Color, m_Depth, m_Screen);
        m_Device->SetViewport(RectInt{0, 0, m_Size, m_Size});
        if (m_Mode == kDevice)
        {
            SetGfxDevice(m_Device);
            return true;
        }
        // The render thread makes the context current through the display
        // hook whenever the client hands it the device.
        m_PreviousHook = GetDisplayHooksGLES().makeMainContextCurrent;
        // Both old hooks are saved before they are replaced, and the new ones are in place before
        // the client starts, since starting may already hand over the context.
        m_PreviousClearHook = GetDisplayHooksGLES().clearContext;
        GetDisplayHooksGLES().clearContext = &ClearCurrentGLESContext;
        GetDisplayHooksGLES().makeMainContextCurrent = &MakeTestContextCurrent;
        m_Client = new GfxDeviceClient(m_Mode == kClientThreaded ? uint32_t(kGfxCreateThreaded) : 0u);
        // The client's worker owns the device from here, started or not.
        const bool started = m_Client->Start(m_Device->GetRenderer(), m_Device);
        // Clearing the pointer sends the destructor down the client branch and keeps it from
        // deleting the device a second time.
        m_Device = nullptr;
        // A client that came up in the other threading mode counts as a failure; otherwise a
        // threaded case could pass while running direct.
        if (!started || m_Client->IsThreaded() != (m_Mode == kClientThreaded))
            return false;
        SetGfxDevice(m_Client);
        return true;
    }

    ~Screen() override
    {
        // The engine lets go of the device before anything behind it is torn down.
        SetGfxDevice(nullptr);
        if (m_Client != nullptr)
        {
            // The main thread takes the context back first, so that the
            // device is destroyed where the context is current.
            m_Client->AcquireThreadOwnership();
            delete m_Client;
            GetDisplayHooksGLES().makeMainContextCurrent = m_PreviousHook;
            GetDisplayHooksGLES().clearContext = m_PreviousClearHook;
            // The device went with the client, and its call layer with it, so the names left over
            // are deleted with plain GL calls. Those need the context current on this thread.
            MakeTestContextCurrent();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &m_Screen);
            glDeleteRenderbuffers(1, &m_Color.renderbuffer);
            glDeleteRenderbuffers(1, &m_Depth.renderbuffer);
        }
        else if (m_Device != nullptr)
        {
            CallLayerGLES& gl = m_Device->callLayer();
            gl.BindFramebuffer(0, 0);
            gl.DeleteFramebuffer(m_Screen, 0);
            gl.DeleteRenderbuffer(m_Color.renderbuffer);
            gl.DeleteRenderbuffer(m_Depth.renderbuffer);
            OrvexDelete(m_Device, kMemGfxDevice);
        }
        SetCallLayerGLES(nullptr);
        TextureIdMap::Cleanup();
        GetGraphicsCaps().SetDefaults();
    }

private:
    int m_Size;
    Mode m_Mode;
    GfxDeviceGLES* m_Device = nullptr;
    GfxDeviceClient* m_Client = nullptr;
    RenderSurfaceGLES m_Color{};
    RenderSurfaceGLES m_Depth{};
    uint32_t m_Screen = 0;
    void (*m_PreviousHook)() = nullptr;
    void (*m_PreviousClearHook)() = nullptr;
};
} // namespace

std::unique_ptr<ClientScreenGLES> ClientScreenGLES::Create(int size, Mode mode)
{
    // When creation fails midway, leaving this function destroys the screen, whose destructor
    // releases what was made so far.
    auto screen = std::make_unique<Screen>(size, mode);
    if (!screen->Create())
        return nullptr;
    return screen;
}
