/*
 * Runs a behaviour's OnGUI between the managed BeginGUI and EndGUI calls and connects the GUI
 * manager to its managed callbacks. Managed members come from one cache, filled by name on first
 * use or handed over by an installed provider, and a null entry means the call is skipped.
 * CallOnGUI needs the GUI states that InitializeIMGUIModule sets up, and answers false without
 * them. Start-up publishes the module last and shut-down withdraws it first, so GetIIMGUI does not
 * hand out a module whose states are gone.
 */
#include "Runtime/IMGUI/IMGUIModule.h"

#include <string>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/UnicodeConversion.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"

namespace
{
IMGUIModule* s_Module = nullptr;
IMGUIModuleClassCache s_Cache;
bool s_CacheLoaded = false;
IMGUIClassCacheProvider s_CacheProvider = nullptr;

const IMGUIModuleClassCache& Cache()
{
    // Asked on each call and not copied, so a provider can rebuild its members; it also wins over
    // an already filled s_Cache.
    if (s_CacheProvider != nullptr)
        return s_CacheProvider();
    if (s_CacheLoaded)
        return s_Cache;
    // Set before the lookups and whatever they find, so a missing member is not searched for again
    // until CleanupIMGUIModule clears the flag.
    s_CacheLoaded = true;
    auto findClass = [](const char* name) { return zembla_class_from_name_any_image("OrvexEngine", name); };
    auto findStatic = [&](const char* className, const char* method) -> zembla::Method*
    {
        zembla::Class* klass = findClass(className);
        return klass != nullptr ? zembla_class_find_method(klass, method, -1, 2) : nullptr;
    };
    s_Cache.makeMasterEventCurrent = findStatic("Event", "Internal_MakeMasterEventCurrent");
    s_Cache.callWindowDelegate = findStatic("GUI", "CallWindowDelegate");
    s_Cache.guiSkin = findClass("GUISkin");
    s_Cache.guiStyle = findClass("GUIStyle");
    s_Cache.getGUITargetAttrValue = findStatic("GUITargetAttribute", "GetGUITargetAttrValue");
    s_Cache.endGUIFromException = findStatic("GUIUtility", "EndGUIFromException");
    s_Cache.beginGUI = findStatic("GUIUtility", "BeginGUI");
    s_Cache.endGUI = findStatic("GUIUtility", "EndGUI");
    s_Cache.sliderState = findClass("SliderState");
    return s_Cache;
}

std::string ExceptionText(zembla::Object* exception)
{
    std::string text = "Exception in OnGUI";
    zembla::String* message = zembla_exception_get_message(reinterpret_cast<zembla::Exception*>(exception));
    if (message == nullptr)
        return text;
    const int32_t length = zembla_string_length(message);
    // One UTF-16 unit takes at most 3 UTF-8 bytes, and a surrogate pair 4 for its two units, so 10
    // units need at most 30 and get 31.
    std::string utf8(static_cast<size_t>(length) * 3 + 1, '\0');
    size_t bytes = 0;
    if (Utf16ToUtf8Lenient(reinterpret_cast<const uint16_t*>(zembla_string_chars(message)), length,
                           utf8.data(), bytes))
    {
        utf8.resize(bytes);
        text += ": " + utf8;
    }
    return text;
}

void MakeMasterEventCurrent(int32_t displayIndex)
{
    zembla::Method* method = Cache().makeMasterEventCurrent;
    if (method == nullptr)
        return;
    void* args[] = {&displayIndex};
    zembla::Object* exception = nullptr;
    zembla_runtime_invoke(method, nullptr, args, &exception);
}
// Tells the managed mouse-event sender that the GUI took the mouse.
void SetMouseMoved()
{
    static zembla::Method* s_Method = nullptr;
    static bool s_LookedUp = false;
    if (!s_LookedUp)
    {
        // A failed lookup counts as done too, so it is not repeated on every call.
        s_LookedUp = true;
        if (zembla::Class* klass = zembla_class_from_name_any_image("OrvexEngine", "SendMouseEvents"))
            s_Method = zembla_class_find_method(klass, "SetMouseMoved", 0, 2);
    }
    if (s_Method == nullptr)
        return;
    zembla::Object* exception = nullptr;
    zembla_runtime_invoke(s_Method, nullptr, nullptr, &exception);
}
} // namespace

bool IMGUIModule::CallOnGUI(int32_t displayIndex, ObjectGUIState& objectGUIState, int32_t layoutType,
                            int32_t skinMode, zembla::Method* onGUIMethod, zembla::Object* target,
                            int32_t instanceID)
{
    // Nothing has been opened yet at this point, so an early return needs no matching end calls.
    if (displayIndex < 0 || displayIndex >= kGUIDisplayCount || !AreGUIStatesInitialized())
        return false;
    GUIState& state = GetGUIState(displayIndex);
    GUIEvent& event = state.GetEvent();
    state.m_ClipState.BeginOnGUI(event);
    state.BeginOnGUI(objectGUIState);

    const IMGUIModuleClassCache& cache = Cache();
    zembla::Object* exception = nullptr;
    if (cache.beginGUI != nullptr)
    {
        // Values go in by address, in the managed method's order: skin mode, instance ID, layout
        // type, which differs from this method's own.
        void* args[] = {&skinMode, &instanceID, &layoutType};
        zembla_runtime_invoke(cache.beginGUI, nullptr, args, &exception);
    }
    // When BeginGUI throws, OnGUI is skipped and the same exception goes through the handling
    // below.
    if (exception == nullptr && onGUIMethod != nullptr)
        zembla_runtime_invoke(onGUIMethod, target, nullptr, &exception);

    if (exception != nullptr)
    {
        bool claimed = false;
        if (cache.endGUIFromException != nullptr)
        {
            void* args[] = {exception};
            zembla::Object* inner = nullptr;
            // Falls back to an ordinary invoke with a boxed result when the bool variant returns
            // false.
            if (!zembla_runtime_invoke_bool(cache.endGUIFromException, nullptr, args, &claimed, &inner))
            {
                zembla::Object* boxed =
                    zembla_runtime_invoke(cache.endGUIFromException, nullptr, args, &inner);
                claimed = boxed != nullptr && *reinterpret_cast<const bool*>(zembla_object_unbox(boxed));
            }
            // An exception thrown while asking leaves the first one unclaimed, so it gets logged.
            if (inner != nullptr)
                claimed = false;
        }
        // Clears the whole stack, since a throw can leave clips pushed that were never popped.
        state.m_ClipState.Clear();
        state.EndOnGUI();
        // An unclaimed exception answers false even if the event was used before the throw.
        if (!claimed)
        {
            ReportLogMessage(ExceptionText(exception).c_str(), 0, "", 0, kLogModeScriptException, instanceID);
            return false;
        }
        return event.m_Type == kEventUsed;
    }

    if (cache.endGUI != nullptr)
    {
        void* args[] = {&layoutType};
        zembla::Object* endException = nullptr;
        zembla_runtime_invoke(cache.endGUI, nullptr, args, &endException);
    }
    state.EndOnGUI();
    state.m_ClipState.EndOnGUI(event);
    // Read only after the calls above, as a script marks the event used by changing its type.
    return event.m_Type == kEventUsed;
}

void IMGUIModule::AddToGUIList(ListNode<Behaviour>& node)
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->AddToGUIList(node);
}

zembla::Class* IMGUIModule::GetGUIStyleClass()
{
    return Cache().guiStyle;
}

int32_t IMGUIModule::GetGUITargetDisplayMask(zembla::Class* scriptClass)
{
    zembla::Method* method = Cache().getGUITargetAttrValue;
    if (scriptClass == nullptr || method == nullptr)
        return 1;
    void* args[] = {zembla_class_get_system_type(scriptClass), zembla_string_new("OnGUI")};
    zembla::Object* exception = nullptr;
    zembla::Object* boxed = zembla_runtime_invoke(method, nullptr, args, &exception);
    if (exception != nullptr || boxed == nullptr)
        return 1;
    const int32_t mask = *reinterpret_cast<const int32_t*>(zembla_object_unbox(boxed));
    // Read as bits, -1 would mean every display; it is taken as display 0 alone. Other values pass
    // unchanged, so 5 means displays 0 and 2.
    return mask == -1 ? 1 : mask;
}

const IMGUIModuleClassCache& GetIMGUIClassCache()
{
    return Cache();
}

void SetIMGUIClassCacheProvider(IMGUIClassCacheProvider provider)
{
    s_CacheProvider = provider;
}

void InitializeIMGUIModule()
{
    if (s_Module != nullptr)
    {
        SetIIMGUI(s_Module);
        return;
    }
    InitGUIStates();
    GUIManager* manager = new GUIManager();
    manager->m_Callbacks.MakeMasterEventCurrent = &MakeMasterEventCurrent;
    manager->m_Callbacks.SetMouseMoved = &SetMouseMoved;
    SetGUIManager(manager);
    s_Module = new IMGUIModule();
    SetIIMGUI(s_Module);
}

void CleanupIMGUIModule()
{
    if (s_Module == nullptr)
        return;
    SetIIMGUI(nullptr);
    delete s_Module;
    s_Module = nullptr;
    delete GetGUIManagerPtr();
    SetGUIManager(nullptr);
    CleanupGUIStates();
    // Makes the next start look the members up again rather than use pointers from this run.
    s_CacheLoaded = false;
    s_Cache = IMGUIModuleClassCache();
}
