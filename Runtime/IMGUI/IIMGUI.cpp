/*
 * Holds the module pointer; the release store and acquire load let a reader see the module fully
 * built.
 */
#include "Runtime/IMGUI/IIMGUI.h"

#include <atomic>

namespace
{
std::atomic<IIMGUI*> s_Module{nullptr};
}

IIMGUI* GetIIMGUI()
{
    return s_Module.load(std::memory_order_acquire);
}

void SetIIMGUI(IIMGUI* module)
{
    s_Module.store(module, std::memory_order_release);
}
