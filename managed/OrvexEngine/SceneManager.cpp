/*
 * Turns the two LoadScene overloads, by name and by build index, into one native call that starts
 * the load and returns its AsyncOperation. Both pass true for mustCompleteNextFrame and reduce the
 * mode to a flag.
 */
#include "managed/OrvexEngine/SceneManager.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine::SceneManagement
{
// The index -1 marks a load by name. With Additive the call becomes (sceneName, -1, true, true);
// with the default Single the third value is false.
zembla::Ref<OrvexEngine::AsyncOperation> SceneManager::LoadScene(zembla::Ref<zembla::String> sceneName,
                                                                 LoadSceneMode mode)
{
    return LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode::Additive, true);
}

// The empty name goes with a load by index: LoadScene(3) becomes (null, 3, false, true).
zembla::Ref<OrvexEngine::AsyncOperation> SceneManager::LoadScene(int32_t sceneBuildIndex, LoadSceneMode mode)
{
    return LoadSceneAsyncNameIndexInternal(zembla::Ref<zembla::String>(), sceneBuildIndex,
                                           mode == LoadSceneMode::Additive, true);
}

zembla::Ref<OrvexEngine::AsyncOperation>
SceneManager::LoadSceneAsyncNameIndexInternal(zembla::Ref<zembla::String> sceneName, int32_t sceneBuildIndex,
                                              bool isAdditive, bool mustCompleteNextFrame)
{
    static constinit zembla::BindingSlot<SceneManager_LoadSceneAsyncNameIndexInternal::Function> s_Binding{
        "OrvexEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,"
        "System.Boolean,System.Boolean)"};
    // The last two arguments are both bool, so swapping them would still compile; keep them in the
    // signature's order.
    return zembla::Ref<OrvexEngine::AsyncOperation>(
        s_Binding(sceneName.Get(), sceneBuildIndex, isAdditive, mustCompleteNextFrame));
}

void ZemblaDescribe(zembla::ClassBuilder<LoadSceneMode>& c)
{
    c.Name("OrvexEngine.SceneManagement", "LoadSceneMode")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic);
}

// Describes just the internal method, as private; the LoadScene overloads are C++ wrappers around
// it.
void ZemblaDescribe(zembla::ClassBuilder<SceneManager>& c)
{
    c.Name("OrvexEngine.SceneManagement", "SceneManager")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&SceneManager::LoadSceneAsyncNameIndexInternal>("LoadSceneAsyncNameIndexInternal",
                                                             zembla::kMethodAttrPrivate);
}

ZEMBLA_REGISTER(LoadSceneMode);
ZEMBLA_REGISTER(SceneManager);
} // namespace OrvexEngine::SceneManagement
