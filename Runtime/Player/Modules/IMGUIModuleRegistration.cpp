#include "Runtime/Player/Modules/IMGUIModuleRegistration.h"

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/ScreenManager.h"

namespace
{
void ProcessGUIInputEvents()
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->ProcessInputEvents();
}

void RepaintGUI(int displayIndex)
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->Repaint(displayIndex);
}

int32_t GetCursorLockState()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetCursorLockState() : 0;
}
} // namespace

void RegisterIMGUIModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&InitializeIMGUIModuleForPlayer);
    callbacks.cleanup.Register(&CleanupIMGUIModuleForPlayer);
}

void InitializeIMGUIModuleForPlayer()
{
    InitializeIMGUIModule();
    GUIManager& manager = *GetGUIManagerPtr();
    InstallMonoBehaviourGUICalls(manager);
    manager.m_Callbacks.GetCursorLockState = &GetCursorLockState;
    GetPlayerLoopHooks().IMGUIProcessEvents = &ProcessGUIInputEvents;
    GetPlayerLoopHooks().IMGUIRender = &RepaintGUI;
}

void CleanupIMGUIModuleForPlayer()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    if (hooks.IMGUIProcessEvents == &ProcessGUIInputEvents)
        hooks.IMGUIProcessEvents = nullptr;
    if (hooks.IMGUIRender == &RepaintGUI)
        hooks.IMGUIRender = nullptr;
    CleanupIMGUIModule();
}
