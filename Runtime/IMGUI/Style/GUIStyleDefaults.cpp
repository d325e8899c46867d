#include "Runtime/IMGUI/Style/GUIStyle.h"

namespace
{
// Main thread only, like every style.
PPtr<Object> s_DefaultFont;
} // namespace

void GUIStyle::SetDefaultFont(PPtr<Object> font)
{
    s_DefaultFont = font;
}

PPtr<Object> GUIStyle::GetDefaultFont()
{
    return s_DefaultFont;
}
