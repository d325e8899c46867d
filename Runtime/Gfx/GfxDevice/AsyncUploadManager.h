#pragma once

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class Texture;

// One streamed texture upload: where the pixels lie in a data file and what
// to build from them. The texture fills it on the loading thread; the
// asynchronous upload manager reads the bytes, builds the copies and uploads
// them to the device.
struct AsyncUploadCommand
{
    uint32_t uploadFlags = 0;
    int32_t format = 0;
    EngineString path;
    EngineString name;
    uint32_t dataOffset = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t imageSize = 0;
    int32_t imageCount = 0;
    int32_t wrapMode = 0;

    // The converted copy (RGBA32 for block formats) a device needs when it
    // cannot take the size: its format, GL size and byte size.
    bool needsConvertedCopy = false;
    int32_t convertedFormat = 0;
    int32_t convertedGLWidth = 0;
    int32_t convertedGLHeight = 0;
    int32_t convertedImageSize = 0;
    int32_t convertedImageCount = 0;
    // The copy in the texture's own format at the GL size.
    int32_t ownGLWidth = 0;
    int32_t ownGLHeight = 0;
    int32_t ownImageSize = 0;
    int32_t ownImageCount = 0;

    bool hasMipMap = false;
    int32_t mipCount = 1;
    // The second, unscaled upload and the ID it goes to.
    bool secondUpload = false;
    TextureID secondTextureID = 0;
    int32_t usageMode = 0;
    int32_t colorSpace = 0;
    int32_t dimension = 0;
    Texture* texture = nullptr;
    int32_t filterMode = 0;
    int32_t aniso = 1;
    float mipBias = 0.0f;
    bool dataHasMipMaps = false;
    TextureID textureID = 0;
};

// The queue of streamed uploads. A command taken with GetCommand belongs to
// the caller until it is queued; QueueCommand hands it over and returns the
// fence to wait on (GfxDevice::SyncAsyncResourceUpload).
//
// Threading: commands are taken and queued on the loading thread.
class AsyncUploadManager
{
public:
    virtual ~AsyncUploadManager() = default;
    virtual AsyncUploadCommand* GetCommand() = 0;
    virtual uint32_t QueueCommand(AsyncUploadCommand* command) = 0;
};

// Null while no manager is installed; streamed textures then load as if they
// had no stream.
AsyncUploadManager* GetAsyncUploadManager();
void SetAsyncUploadManager(AsyncUploadManager* manager);
