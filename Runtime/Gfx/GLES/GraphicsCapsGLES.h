#pragma once

struct GraphicsCaps;
struct GraphicsCapsGLES;
class CallLayerGLES;

// Fills the capabilities record and the OpenGL ES block from the driver of the
// current context. `level` is the requested level in and the clamped level out.
void InitGraphicsCapsGLES(CallLayerGLES& gl, GraphicsCaps& caps, int& level);
// Render-texture support, probing each format with a 16 x 16 framebuffer;
// runs after the translation tables exist.
void InitRenderTextureFormatsGLES(CallLayerGLES& gl, GraphicsCaps& caps);

bool HasMultisampledRenderToTexture(const CallLayerGLES& gl, bool forceClamped);
bool HasS3TC(const CallLayerGLES& gl, bool forceClamped);
bool HasTextureStorage(const CallLayerGLES& gl, const GraphicsCaps& caps, int level, bool forceClamped);
bool HasDrawBuffers(const CallLayerGLES& gl, int level);
bool HasRGTextures(const CallLayerGLES& gl, int level, bool forceClamped);

// The OpenGL ES block of the capabilities record (set by InitGraphicsCapsGLES).
GraphicsCapsGLES* GetGraphicsCapsGLES();
