#include "Runtime/Player/Screenshot/Screenshot.h"

#include <algorithm>

#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"

namespace
{
bool s_Requested = false;
EngineString s_Path;
int32_t s_SizeFactor = 0;
} // namespace

void RequestScreenshot(const char* fileName, int32_t sizeFactor)
{
    s_Path = AppendPathName(GetDocumentsFolderPath(), fileName != nullptr ? fileName : "");
    s_SizeFactor = std::clamp<int32_t>(sizeFactor, 0, 16);
    s_Requested = true;
}

bool IsScreenshotRequested() { return s_Requested; }

EngineString GetRequestedScreenshotPath() { return s_Requested ? s_Path : EngineString(); }

int32_t GetRequestedScreenshotSizeFactor() { return s_Requested ? s_SizeFactor : 0; }

void ClearScreenshotRequest()
{
    s_Requested = false;
    s_Path = EngineString();
    s_SizeFactor = 0;
}
