#pragma once

// Application: the scripts' view of the running application (platform,
// folders, links, frame rate, log callback, reachability, screenshots).

#include "Platform/Zembla/Object.h"
#include "managed/OrvexEngine/WebBindingSignatures.h"

namespace OrvexEngine
{
struct Application
{
    static bool get_isPlaying();
    static bool get_isEditor();
    // 8 in the player on this platform.
    static int32_t get_platform();
    // Records a screenshot request for the file name in the documents folder.
    static void CaptureScreenshot(zembla::Ref<zembla::String> fileName, int32_t superSize);
    static zembla::Ref<zembla::String> get_dataPath();
    // The documents folder, "" when there is none.
    static zembla::Ref<zembla::String> get_persistentDataPath();
    static void OpenURL(zembla::Ref<zembla::String> url);
    static void set_targetFrameRate(int32_t frameRate);
    static void SetLogCallbackDefined(bool defined);
    // 0 not reachable, 1 carrier data network, 2 local network.
    static int32_t get_internetReachability();
};
} // namespace OrvexEngine
