#pragma once

class Material;
class RenderSettings;

// The sky drawn into the six faces of the GI kit's environment through the
// device: each face resolution x resolution through a 90-degree camera at
// the origin, read back from a temporary render texture (half floats when the
// device renders them, else 8-bit) and converted into the buffer with the
// ambient intensity (+X, -X, +Y, -Y, +Z, -Z, rows in order). False without a
// buffer, a device able to render into textures or a temporary texture, and
// when a face cannot be read back; the device's matrices, front-face winding
// and render target are restored.
//
// Main thread only.
bool CaptureGIEnvironmentFromSkybox(const RenderSettings& settings, Material& skybox, int resolution,
                                    float* buffer);
