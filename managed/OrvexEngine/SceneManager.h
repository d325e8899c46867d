#pragma once

// SceneManagement.SceneManager: the scripts' scene loads by name or build
// index, replacing the loaded scenes or adding to them.

#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/YieldInstructions.h"

namespace OrvexEngine::SceneManagement
{
// Single (the default) replaces the loaded scenes; Additive adds to them.
enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};
ZEMBLA_ENUM(LoadSceneMode);

ORVEX_NATIVE_BINDING(SceneManager_LoadSceneAsyncNameIndexInternal,
                     OrvexEngine::AsyncOperation* (*)(zembla::String*, int32_t, bool, bool));

class SceneManager : public zembla::Object
{
    ZEMBLA_CLASS(SceneManager, zembla::Object)
public:
    // Starts the load of a scene of the build, which completes in the next
    // frame; null (and nothing loaded) when the build does not hold it.
    static zembla::Ref<OrvexEngine::AsyncOperation> LoadScene(zembla::Ref<zembla::String> sceneName,
                                                              LoadSceneMode mode = LoadSceneMode::Single);
    static zembla::Ref<OrvexEngine::AsyncOperation> LoadScene(int32_t sceneBuildIndex,
                                                              LoadSceneMode mode = LoadSceneMode::Single);
    // Resolves the scene by name (index -1) or by build index and starts its
    // load; null when the build does not hold it.
    static zembla::Ref<OrvexEngine::AsyncOperation>
    LoadSceneAsyncNameIndexInternal(zembla::Ref<zembla::String> sceneName, int32_t sceneBuildIndex,
                                    bool isAdditive, bool mustCompleteNextFrame);
};
} // namespace OrvexEngine::SceneManagement
