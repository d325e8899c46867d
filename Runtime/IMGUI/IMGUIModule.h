#pragma once

// The module behind IIMGUI: runs the behaviours' OnGUI passes with the managed
// GUI's begin and end calls around them, and owns the GUI states and the GUI
// manager from module start to shut-down.
//
// Main thread only.

#include "Runtime/IMGUI/IIMGUI.h"

class IMGUIModule : public IIMGUI
{
public:
    bool CallOnGUI(int32_t displayIndex, ObjectGUIState& objectGUIState, int32_t layoutType, int32_t skinMode,
                   zembla::Method* onGUIMethod, zembla::Object* target, int32_t instanceID) override;
    void AddToGUIList(ListNode<Behaviour>& node) override;
    zembla::Class* GetGUIStyleClass() override;
    int32_t GetGUITargetDisplayMask(zembla::Class* scriptClass) override;
};

// The managed members the module calls, looked up once by name in namespace
// "OrvexEngine"; a member that is missing stays null and its call is skipped.
struct IMGUIModuleClassCache
{
    zembla::Method* makeMasterEventCurrent = nullptr;
    zembla::Method* callWindowDelegate = nullptr;
    zembla::Class* guiSkin = nullptr;
    zembla::Class* guiStyle = nullptr;
    zembla::Method* getGUITargetAttrValue = nullptr;
    zembla::Method* endGUIFromException = nullptr;
    zembla::Method* beginGUI = nullptr;
    zembla::Method* endGUI = nullptr;
    zembla::Class* sliderState = nullptr;
};
const IMGUIModuleClassCache& GetIMGUIClassCache();
// Where the cache comes from: without a provider the module looks its members
// up once; the scripting bridge installs its own, which is built again after
// the managed assemblies are reloaded.
using IMGUIClassCacheProvider = const IMGUIModuleClassCache& (*)();
void SetIMGUIClassCacheProvider(IMGUIClassCacheProvider provider);

// Module start: the GUI states, the GUI manager and the published module.
// Shut-down frees them and publishes null. Both may run again; a start while
// the module runs only publishes it again.
void InitializeIMGUIModule();
void CleanupIMGUIModule();
