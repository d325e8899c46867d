/*
 * Holds a single process-wide manager pointer; setting it neither deletes the old manager nor
 * takes ownership.
 */
#include "Runtime/Gfx/GfxDevice/AsyncUploadManager.h"

namespace
{
AsyncUploadManager* s_AsyncUploadManager = nullptr;
}

AsyncUploadManager* GetAsyncUploadManager()
{
    return s_AsyncUploadManager;
}

void SetAsyncUploadManager(AsyncUploadManager* manager)
{
    s_AsyncUploadManager = manager;
}
