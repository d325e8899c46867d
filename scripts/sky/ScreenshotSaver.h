#pragma once

// Captures the bottom square of the screen on request, scales it to 512 x 512,
// keeps it as a texture for the snapshot card and writes it as a PNG file
// under the persistent data path.
//
// Request protocol: enable captureBehaviour, set captureRequested, wait frame
// by frame while it stays set, then read shotTexture. Capture runs at the end
// of every frame, after the frame was rendered, and works only while a capture
// is requested. A capture that fails (the screen may not be read, the file
// cannot be written) logs the error and still ends the request, so that the
// requester does not wait for ever; shotTexture keeps what was captured.
// Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Texture2D.h"

namespace app_scripts
{
class ScreenshotSaver : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ScreenshotSaver, OrvexEngine::MonoBehaviour)
public:
    // The side of the stored capture.
    static constexpr int32_t kShotSize = 512;

    virtual void Awake();
    virtual zembla::Ref<zembla::IEnumerator> Capture();
    // The engine's start-up message: runs Capture on this component.
    void Start();

    // The file a capture is written to: the persistent data path followed by
    // kScreenshotFileName.
    static zembla::Ref<zembla::String> ShotPath();
    // Replaces the file at the path with the bytes as a whole (a kill at any
    // moment leaves the old shot or the new one); raises IOException when it
    // cannot.
    static void WriteShot(const zembla::Ref<zembla::String>& path,
                          const zembla::Ref<zembla::Array<uint8_t>>& png);

    static zembla::Ref<ScreenshotSaver> instance;

    zembla::Ref<OrvexEngine::Texture2D> shotTexture;
    zembla::Ref<OrvexEngine::Behaviour> captureBehaviour;
    bool captureRequested;

private:
    // Steps 3 to 6 of a capture: read, scale, encode, write. False (the error
    // logged) when one of them raised.
    bool CaptureAndWrite(const zembla::Ref<zembla::String>& path);
    void EndRequest();
};
} // namespace app_scripts
