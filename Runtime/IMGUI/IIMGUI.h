#pragma once

// The immediate-mode GUI module as the core reaches it: registered once at
// start-up, absent in programs that leave the module out.

#include <cstdint>

namespace zembla
{
class Class;
struct Method;
class Object;
} // namespace zembla

struct ObjectGUIState;
class Behaviour;
template <class T> class ListNode;

class IIMGUI
{
public:
    IIMGUI() = default;
    IIMGUI(const IIMGUI&) = delete;
    IIMGUI& operator=(const IIMGUI&) = delete;

    // Runs one behaviour's OnGUI (the method on its managed object) for the
    // current event of the display; true when the event ended as used.
    virtual bool CallOnGUI(int32_t displayIndex, ObjectGUIState& objectGUIState, int32_t layoutType,
                           int32_t skinMode, zembla::Method* onGUIMethod, zembla::Object* target,
                           int32_t instanceID) = 0;
    // Links a behaviour's GUI node at the end of the GUI manager's list.
    virtual void AddToGUIList(ListNode<Behaviour>& node) = 0;
    // The managed GUIStyle class, cached by the module.
    virtual zembla::Class* GetGUIStyleClass() = 0;
    virtual ~IIMGUI() = default;
    // Answers 0; nothing asks it.
    virtual int32_t GetReservedQuery() { return 0; }
    // The displays (bit i: display i) whose events the script class's OnGUI
    // takes; 1 (display 0) without an answer from the managed side.
    virtual int32_t GetGUITargetDisplayMask(zembla::Class* scriptClass) = 0;
};

// Null while no module is registered.
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
