#pragma once

// LineManager: the kit's one per-frame driver, a singleton component on a game
// object of its own that survives scene loads (LineObject::GetManager makes
// it). Each frame it redraws in world space the lines handed to it, redraws
// the registry's static lines when the 3D camera has moved and its anchored
// lines always; it runs the brightness checks as a repeating invocation and
// removes lines after a delay as coroutines. It switches itself off while it
// has nothing to do. Main thread only.

#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/Lines/LineObject.h"

namespace zembla
{
class IEnumerator;
}

namespace line_kit
{
class LineManager : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(LineManager, OrvexEngine::MonoBehaviour)
public:
    void StartManaging(zembla::Ref<LineObject> line, zembla::Ref<OrvexEngine::Transform> transform,
                       float seconds);
    void StopManaging(zembla::Ref<LineObject> line);
    void StopManagingAt(int32_t index);
    void DestroyLineAfter(zembla::Ref<LineObject> line, float seconds);
    void DisableIfIdle();
    void EnableIfNeeded();
    void StartBrightnessChecks();
    zembla::Ref<zembla::IEnumerator> RemoveAfterDelay(zembla::Ref<LineObject> line, float seconds);

    // ---- engine messages ----
    // "Awake": the lists, then the game object is kept across scene loads.
    void Awake();
    // "OnLevelWasLoaded": the lines of the scene left are gone.
    void OnLevelWasLoaded();
    void Update();
    // The repeating brightness check.
    void CheckDistance();
    void OnApplicationQuit();

    void ResetLists();

    bool quitting;

    static zembla::Ref<zembla::List<zembla::Ref<LineObject>>> managedLines;
    static zembla::Ref<zembla::List<zembla::Ref<OrvexEngine::Transform>>> managedTransforms;
    static int32_t managedLineCount;
};
} // namespace line_kit
