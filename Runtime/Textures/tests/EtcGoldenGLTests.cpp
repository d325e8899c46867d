// Checks the ETC2 decoders against the GPU driver's own: random blocks (every
// mode turns up among them) are uploaded with glCompressedTexImage2D on a
// surfaceless OpenGL ES 3 context of the software renderer, drawn texel for
// texel into a framebuffer and read back. The driver work runs in a child
// process, so the driver's process-lifetime allocations stay out of the leak
// check.
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Textures/Decompression/DecompressFormats.h"

namespace
{
// A multiple of the 4 x 4 block size, so no block is clipped: 16 x 16 = 256 blocks for each
// format, and 16384 bytes of decoded RGBA.
constexpr int kSize = 64;

// The compile status is not read here. A shader that fails makes the link fail, glUseProgram then
// raises an error, and the glGetError at the end of DecodeOnDriver turns it into false.
GLuint Compile(GLenum kind, const char* text)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// Returns false when no context can be made (the check is then skipped).
bool DecodeOnDriver(GLenum internalFormat, const std::vector<uint8_t>& blocks, std::vector<uint8_t>& pixels)
{
    // This must come before EGL loads a driver. The last argument 0 keeps a value that the user
    // has already set.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The function belongs to an EGL extension and has to be looked up at run time.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return false;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) ||
        !eglBindAPI(EGL_OPENGL_ES_API))
        return false;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    // Surfaceless displays may list no configs; a context then needs none.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    EGLint count = 0;
    // The call can succeed and still find nothing, so the count is tested as well, and config is
    // set again to the value for no config.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        config = EGL_NO_CONFIG_KHR;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    // The context is made current without any surface, so there is no default framebuffer to draw
    // to; the renderbuffer below takes its place.
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return false;

    GLuint framebuffer, renderbuffer, texture, buffer;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // RGBA8 stores the 8-bit results of these formats without loss, which an exact comparison
    // needs.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The driver raises an error unless the byte count is exactly right for the format and size.
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, kSize, kSize, 0,
                           static_cast<GLsizei>(blocks.size()), blocks.data());
    // The default minifying filter expects mipmaps. With only level 0 uploaded the texture would
    // be incomplete and could not be fetched from properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, "#version 300 es\n"
                                                      "layout(location = 0) in vec2 p;\n"
                                                      "void main() { gl_Position = vec4(p, 0.0, 1.0); }\n"));
    // texelFetch takes whole texel coordinates, so nothing is filtered. Pixel (x, y) gets texel
    // (x, y), and glReadPixels starts at row 0 too, so the rows come back in the decoder's order
    // without a flip.
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER,
                                    "#version 300 es\n"
                                    "precision highp float;\n"
                                    "uniform highp sampler2D t;\n"
                                    "out vec4 c;\n"
                                    "void main() { c = texelFetch(t, ivec2(gl_FragCoord.xy), 0); }\n"));
    glLinkProgram(program);
    glUseProgram(program);
    // One triangle with corners at -1 and 3 covers the whole viewport: its long edge passes
    // through (1, 1), the far corner.
    const float triangle[6] = {-1, -1, 3, -1, -1, 3};
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glViewport(0, 0, kSize, kSize);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    pixels.assign(kSize * kSize * 4, 0);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL keeps an error until it is asked for, so this single check covers all the calls above.
    return glGetError() == GL_NO_ERROR;
}

// The driver decode in a child process; false when it could not run.
bool DecodeOnDriverInChild(GLenum internalFormat, const std::vector<uint8_t>& blocks,
                           std::vector<uint8_t>& pixels)
{
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        // The child only writes and the parent only reads, so each closes the end it does not use.
        close(channel[0]);
        std::vector<uint8_t> decoded;
        if (DecodeOnDriver(internalFormat, blocks, decoded))
        {
            size_t written = 0;
            // write may accept only part of the data, so the loop goes on from where it stopped.
            while (written < decoded.size())
            {
                const ssize_t n = write(channel[1], decoded.data() + written, decoded.size() - written);
                if (n <= 0)
                    break;
                written += static_cast<size_t>(n);
            }
        }
        // If the decode failed nothing has been written, and the parent sees an empty stream.
        close(channel[1]);
        // _exit skips the exit handlers and static destructors inherited from the test program,
        // including a leak check run at exit.
        _exit(0);
    }
    // Needed before reading: while the parent held a write end of its own, read would never report
    // the end of the stream, and a child that failed would leave the parent waiting forever.
    close(channel[1]);
    pixels.assign(kSize * kSize * 4, 0);
    size_t received = 0;
    // Reading comes before waitpid, because a child blocked on a full pipe could not exit.
    while (received < pixels.size())
    {
        const ssize_t n = read(channel[0], pixels.data() + received, pixels.size() - received);
        if (n <= 0)
            break;
        received += static_cast<size_t>(n);
    }
    close(channel[0]);
    int status = 0;
    // Collects the child so that no zombie process remains. The status is not examined; a full
    // image of 16384 bytes is the sign of success.
    waitpid(child, &status, 0);
    return received == pixels.size();
}
} // namespace

TEST(EtcGoldenGLTests, DecodersMatchTheDriverExactly)
{
    struct Case
    {
        TextureFormat format;
        GLenum internalFormat;
    };
    const Case cases[] = {
        {kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2},
        {kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2},
        {kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC},
    };
    // A fixed seed gives the same blocks in every run, so a reported mismatch can be reproduced.
    std::mt19937 random(2024);
    for (const Case& c : cases)
    {
        // With 256 blocks this is 2048 bytes for the two formats with 8-byte blocks and 4096 for
        // ETC2_RGBA8, whose blocks take 16.
        std::vector<uint8_t> blocks(CalculateImageSize(kSize, kSize, c.format));
        for (uint8_t& b : blocks)
            b = static_cast<uint8_t>(random());
        std::vector<uint8_t> expected;
        // A skip returns from the whole test, so formats later in the list are not compared
        // either.
        if (!DecodeOnDriverInChild(c.internalFormat, blocks, expected))
            GTEST_SKIP() << "no OpenGL ES 3 context on this machine";
        // The driver really drew: its image is not one flat value.
        ASSERT_NE(std::count(expected.begin(), expected.end(), expected[0]),
                  static_cast<long>(expected.size()));
        std::vector<uint8_t> decoded(kSize * kSize * 4, 0xCD);
        ASSERT_TRUE(DecodeCompressedImage(c.format, kSize, kSize, blocks.data(), blocks.size(), kSize, kSize,
                                          decoded.data()));
        int mismatches = 0;
        // Stops after five differing pixels in a format to keep the log short. All four channels
        // are compared, so ETC2_RGB must give the same opaque alpha as the driver.
        for (int i = 0; i < kSize * kSize && mismatches < 5; ++i)
            if (std::memcmp(&decoded[i * 4], &expected[i * 4], 4) != 0)
            {
                ++mismatches;
                ADD_FAILURE() << "format " << c.format << " pixel (" << i % kSize << ", " << i / kSize
                              << "): ours " << int(decoded[i * 4]) << "," << int(decoded[i * 4 + 1]) << ","
                              << int(decoded[i * 4 + 2]) << "," << int(decoded[i * 4 + 3]) << " driver "
                              << int(expected[i * 4]) << "," << int(expected[i * 4 + 1]) << ","
                              << int(expected[i * 4 + 2]) << "," << int(expected[i * 4 + 3]);
            }
    }
}
