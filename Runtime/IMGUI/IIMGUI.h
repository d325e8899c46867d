#pragma once

// The immediate-mode GUI module as the core reaches it: registered once at
// start-up, absent in programs that leave the module out.

namespace zembla
{
class Class;
}

class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // The managed GUIStyle class, cached by the module.
    virtual zembla::Class* GetGUIStyleClass() = 0;
};

// Null while no module is registered.
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
