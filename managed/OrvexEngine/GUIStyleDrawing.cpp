// A style's draws and measures: each hands the native style record and the
// content to the native side through its binding.

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/GUIContent.h"
#include "managed/OrvexEngine/GUIStyle.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

// For callers that have already worked out the four states. The overload with a control ID passes
// only the ID and the on state, and no hover, active or focus flag.
void GUIStyle::Draw(Rect position, Ref<GUIContent> content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    Internal_Draw(nativeStyle, position, content, isHover, isActive, on, hasKeyboardFocus);
}

// Null content is logged as an error and nothing is drawn. No exception is raised, so the rest of
// the caller's GUI code goes on.
void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on)
{
    if (content.IsNull())
    {
        Debug::LogError(Ref<zembla::Object>(
            zembla::String::FromUtf8("Style.Draw may not be called with GUIContent that is null.")));
        return;
    }
    Internal_Draw2(nativeStyle, position, content, controlID, on);
}

// Packs the record, the rectangle and the flags into one struct, so the native function receives
// two pointers.
void GUIStyle::Internal_Draw(void* target, Rect position, Ref<GUIContent> content, bool isHover,
                             bool isActive, bool on, bool hasFocus)
{
    static constinit BindingSlot<GUIStyle_Draw::Function> s_Binding{
        "OrvexEngine.GUIStyle::Internal_Draw(OrvexEngine.GUIContent,OrvexEngine.Internal_DrawArguments&)"};
    // Filled by position, with each bool turned into 1 or 0: hover and on alone give 1, 0, 1, 0.
    // The four flags look alike to the compiler, so their order needs care.
    Internal_DrawArguments arguments{target,           position,   isHover ? 1 : 0,
                                     isActive ? 1 : 0, on ? 1 : 0, hasFocus ? 1 : 0};
    s_Binding(content.Get(), &arguments);
}

// Passes its arguments one by one instead of in a struct; only the rectangle goes by address, as a
// copy that lives for this call.
void GUIStyle::Internal_Draw2(void* target, Rect position, Ref<GUIContent> content, int32_t controlID,
                              bool on)
{
    static constinit BindingSlot<GUIStyle_Draw2::Function> s_Binding{
        "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,OrvexEngine.Rect&,OrvexEngine.GUIContent,System.Int32,System.Boolean)"};
    s_Binding(target, &position, content.Get(), controlID, on);
}

// The two vectors have the same pointer type in the binding: the limits go in through the third
// argument and the size comes back through the fourth.
Vector2 GUIStyle::CalcSizeWithConstraints(Ref<GUIContent> content, Vector2 constraints)
{
    static constinit BindingSlot<GUIStyle_CalcSizeWithConstraints::Function> s_Binding{
        "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System.IntPtr,OrvexEngine.GUIContent,OrvexEngine.Vector2&,OrvexEngine.Vector2&)"};
    // Stays zero if the native side writes nothing.
    Vector2 size(0.0f, 0.0f);
    s_Binding(nativeStyle, content.Get(), &constraints, &size);
    return size;
}

// The width is an input and the height comes back as the return value, so this needs no result
// variable, unlike the size methods.
float GUIStyle::CalcHeight(Ref<GUIContent> content, float width)
{
    static constinit BindingSlot<GUIStyle_CalcHeight::Function> s_Binding{
        "OrvexEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,OrvexEngine.GUIContent,System.Single)"};
    return s_Binding(nativeStyle, content.Get(), width);
}

// Hands the caller's own pointers to the native side, minimum first. No default is set here, so a
// float that is not written keeps its old value.
void GUIStyle::CalcMinMaxWidth(Ref<GUIContent> content, float* outMinWidth, float* outMaxWidth)
{
    static constinit BindingSlot<GUIStyle_CalcMinMaxWidth::Function> s_Binding{
        "OrvexEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,OrvexEngine.GUIContent,System.Single&,System.Single&)"};
    s_Binding(nativeStyle, content.Get(), outMinWidth, outMaxWidth);
}

// Describes the struct that Internal_Draw fills, with the fields in the order of its initialiser.
// The type is marked as not public, while its fields are.
void ZemblaDescribe(zembla::ClassBuilder<Internal_DrawArguments>& c)
{
    c.Name("OrvexEngine", "Internal_DrawArguments").Image("OrvexEngine").Flags(zembla::kTypeAttrNotPublic);
    ZEMBLA_FIELD(c, Internal_DrawArguments, target, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Internal_DrawArguments, position, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Internal_DrawArguments, isHover, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Internal_DrawArguments, isActive, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Internal_DrawArguments, isOn, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Internal_DrawArguments, hasFocus, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(Internal_DrawArguments);
} // namespace OrvexEngine
