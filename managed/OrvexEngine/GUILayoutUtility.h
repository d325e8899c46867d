#pragma once

// The driver of the immediate-mode GUI's automatic layout: the shared gap
// style whose items are spaces between controls. Main thread only.

#include "Platform/Zembla/Object.h"
#include "managed/OrvexEngine/GUIStyle.h"

namespace OrvexEngine
{
class GUILayoutUtility : public zembla::Object
{
    ZEMBLA_CLASS(GUILayoutUtility, zembla::Object)
public:
    // Made on first use, with stretch width off; items of this style are gaps.
    static zembla::Ref<GUIStyle> get_gapStyle();

    static zembla::Ref<GUIStyle> s_GapStyle;
};
} // namespace OrvexEngine
