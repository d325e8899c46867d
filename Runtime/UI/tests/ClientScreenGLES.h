#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A square OpenGL ES screen on the test context whose device the engine
// reaches either itself or through a device client, direct or threaded (the
// render thread then owns the context). The device is the engine's while the
// screen lives. Kept apart from the object headers, as PixelScreenGLES is.
class ClientScreenGLES
{
public:
    enum Mode
    {
        kDevice,
        kClientDirect,
        kClientThreaded,
    };
    // Null when the test context has no OpenGL ES device or the client does not start.
    static std::unique_ptr<ClientScreenGLES> Create(int size, Mode mode);
    virtual ~ClientScreenGLES() = default;
};
