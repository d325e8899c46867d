/*
 * Collects UIKit touch events into live slots and publishes them once per frame. The touch entry
 * points all lead to UpdateTouches, which finds or takes a slot for each touch and merges the
 * event into it; several events in one frame add up in the same slot. PublishTouches copies the
 * slots to g_PublishedTouches, advances the input frame, frees finished slots and then runs the
 * mouse emulation on the published copy. The frame number stored in a slot tells whether it was
 * already updated in the current frame.
 */
#include "Runtime/iOS/Input/TouchInput.h"

#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/iOS/Input/MouseEmulation.h"
#include "Runtime/iOS/Input/SensorInput.h"
#include "Runtime/iOS/Input/SensorServices.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// A copy from the last PublishTouches; events that arrive later change the live slots only.
PublishedTouchTable g_PublishedTouches = {};

namespace
{
TouchSlot s_Live[kMaxTouchCount];
// The references that keep the live slots' touch objects alive.
std::shared_ptr<ios::UITouch> s_Retained[kMaxTouchCount];
// One past the highest slot in use, the bound for loops over the live slots. It grows in
// TakeFreeSlot and shrinks in PublishTouches.
uint32_t s_HighWater = 0;
// Read by the accelerometer report on the motion queue's thread.
std::atomic<uint32_t> s_InputFrame{0};

ios::UIView* s_MainView = nullptr;
bool s_StylusSupport = false;
// Computed at graphics start.
bool s_ForceTouchAvailable = false;
bool s_StylusDevice = false;
// Touches in ignored views are dropped; those in rebased views are measured in the main view. The
// pointers are not owned, so a view has to be taken out with ForgetTouchView before it is
// destroyed, or a new view at the same address would inherit its mode.
std::vector<const ios::UIView*> s_IgnoredViews;
std::vector<const ios::UIView*> s_RebasedViews;

bool Contains(const std::vector<const ios::UIView*>& views, const ios::UIView* view)
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

void Remove(std::vector<const ios::UIView*>& views, const ios::UIView* view)
{
    views.erase(std::remove(views.begin(), views.end(), view), views.end());
}

bool IsEndPhase(int32_t phase)
{
    return phase == kTouchPhaseEnded || phase == kTouchPhaseCanceled;
}

bool SystemAtLeast(double version)
{
    // atof stops at the second dot, so "9.3.5" is compared as 9.3.
    return std::atof(ios::GetSystemVersion().c_str()) >= version;
}

// Screen pixels, origin bottom-left, of a location in `view`'s points.
Vector2f ScreenPosition(const ios::CGPoint& location, const ios::UIView* view)
{
    double width = view->BoundsWidth(), height = view->BoundsHeight();
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr && screen->GetWidth() > 0 && screen->GetHeight() > 0)
        width = screen->GetWidth(), height = screen->GetHeight();
    // Avoids a division by zero for a view without size. For a view of 320 x 480 points on a 640 x
    // 960 screen, the location (80, 120) becomes x = 640 * 80 / 320 = 160 and y = 960 * (1 - 120 /
    // 480) = 720.
    const double boundsWidth = view->BoundsWidth() > 0.0 ? view->BoundsWidth() : 1.0;
    const double boundsHeight = view->BoundsHeight() > 0.0 ? view->BoundsHeight() : 1.0;
    return Vector2f(static_cast<float>(width * location.x / boundsWidth),
                    static_cast<float>(height * (1.0 - location.y / boundsHeight)));
}

int FindSlot(const ios::UITouch* object)
{
    for (uint32_t i = 0; i < s_HighWater; ++i)
    {
        const TouchSlot& slot = s_Live[i];
        // A slot whose touch has ended, now or deferred, no longer matches. If the same touch
        // object comes back within the frame, it gets a new slot and the end is still published.
        if (slot.object != object || IsEndPhase(slot.deferredEndPhase))
            continue;
        if (slot.frame == s_InputFrame && IsEndPhase(slot.touch.phase))
            continue;
        return static_cast<int>(i);
    }
    return -1;
}

int TakeFreeSlot(const ios::UITouchRef& touch)
{
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        if (s_Live[i].object != nullptr)
            continue;
        // Slots are matched by raw address; holding the reference keeps that address from being
        // given to another touch while the slot is in use.
        s_Retained[i] = touch;
        s_Live[i].object = touch.get();
        if (s_HighWater < static_cast<uint32_t>(i + 1))
            s_HighWater = static_cast<uint32_t>(i + 1);
        return i;
    }
    return -1;
}

void ResetSlotForPhase(TouchSlot& slot, int32_t phase)
{
    slot.touch.positionDelta = Vector2f(0.0f, 0.0f);
    slot.touch.timeDelta = 0.0f;
    slot.touch.tapCount = 0;
    slot.touch.phase = phase;
    // 0 stands for no deferred end, as IsEndPhase is false for it.
    slot.deferredEndPhase = 0;
    slot.touch.pressure = 1.0f;
    slot.touch.maximumPossiblePressure = 1.0f;
    slot.touch.altitudeAngle = 0.0f;
    slot.touch.azimuthAngle = 0.0f;
}

void UpdateSlot(TouchSlot& slot, const ios::UITouch& touch)
{
    const int32_t phase = static_cast<int32_t>(touch.phase);
    // Starts the clock at this event, so the time delta added below is 0 for a new touch.
    if (phase == kTouchPhaseBegan)
        slot.timestamp = static_cast<float>(touch.timestamp);
    // The first event of a frame restarts the deltas and takes over the phase. Later events of the
    // frame only add to them.
    if (phase == kTouchPhaseBegan || slot.frame < s_InputFrame)
        ResetSlotForPhase(slot, phase);
    else if (phase == kTouchPhaseMoved)
    {
        // Began is kept when the finger also moves in its first frame, so that scripts do get to
        // see the start.
        if (slot.touch.phase == kTouchPhaseStationary)
            slot.touch.phase = kTouchPhaseMoved;
    }
    else if (IsEndPhase(phase))
    {
        // A touch that began in this frame is published as began first.
        if (slot.touch.phase == kTouchPhaseBegan)
            slot.deferredEndPhase = phase;
        else
            slot.touch.phase = phase;
    }

    const ios::UIView* view = touch.view;
    // A touch without a view is measured in the main view too. With neither view, position and
    // delta are left alone.
    if (view == nullptr || (s_MainView != nullptr && Contains(s_RebasedViews, view)))
        view = s_MainView != nullptr ? s_MainView : touch.view;
    if (view != nullptr)
    {
        const ios::CGPoint location = touch.LocationInView(view);
        const ios::CGPoint previous = touch.PreviousLocationInView(view);
        const Vector2f screen = ScreenPosition(location, view);
        slot.touch.position = screen;
        slot.touch.rawPosition = Vector2f(static_cast<float>(location.x), static_cast<float>(location.y));
        const Vector2f screenPrevious = ScreenPosition(previous, view);
        // Summed over the events of the frame: moves of 3 and 4 pixels publish a delta of 7.
        slot.touch.positionDelta.x += screen.x - screenPrevious.x;
        slot.touch.positionDelta.y += screen.y - screenPrevious.y;
    }

    if (SystemAtLeast(8.0))
    {
        slot.touch.radius = static_cast<float>(touch.majorRadius);
        slot.touch.radiusVariance = static_cast<float>(touch.majorRadiusTolerance);
    }
    if (SystemAtLeast(9.0))
        slot.touch.type = static_cast<int32_t>(touch.type);
    slot.touch.tapCount = touch.tapCount;

    const float timestamp = static_cast<float>(touch.timestamp);
    slot.touch.timeDelta += std::max(0.0f, timestamp - slot.timestamp);
    slot.timestamp = timestamp;
    slot.frame = s_InputFrame;
    // Without force touch the pressure stays at the 1.0 set by ResetSlotForPhase.
    if (s_ForceTouchAvailable)
    {
        slot.touch.pressure = static_cast<float>(touch.force);
        slot.touch.maximumPossiblePressure = static_cast<float>(touch.maximumPossibleForce);
    }
    if (s_StylusSupport && s_StylusDevice && slot.touch.type == ios::UITouchTypeStylus && view != nullptr)
    {
        slot.touch.azimuthAngle = static_cast<float>(touch.azimuthAngle);
        slot.touch.altitudeAngle = static_cast<float>(touch.altitudeAngle);
        // Only the position takes the precise location; rawPosition and positionDelta keep the
        // ordinary one.
        slot.touch.position = ScreenPosition(touch.PreciseLocationInView(view), view);
    }
    slot.touch.timeDelta = std::max(0.0f, slot.touch.timeDelta);
    slot.timestamp = std::max(0.0f, slot.timestamp);
}

// Cancels live touches that the event no longer lists, since no end would arrive for them and
// their slots would stay taken. They are published once as canceled and then freed.
void CancelStaleTouches(const ios::UIEvent& event)
{
    for (uint32_t i = 0; i < s_HighWater; ++i)
    {
        TouchSlot& slot = s_Live[i];
        if (slot.object == nullptr || IsEndPhase(slot.touch.phase) || IsEndPhase(slot.deferredEndPhase))
            continue;
        const bool present =
            std::any_of(event.allTouches.begin(), event.allTouches.end(),
                        [&](const ios::UITouchRef& touch) { return touch.get() == slot.object; });
        if (present)
            continue;
        slot.touch.phase = kTouchPhaseCanceled;
        ErrorString("Stale touch detected!");
    }
}
} // namespace

void UpdateTouches(const ios::UITouchRef* touches, int count, const ios::UIEvent& event)
{
    for (int t = 0; t < count; ++t)
    {
        const ios::UITouchRef& touch = touches[t];
        // Tested before a slot is looked up, so a touch in an ignored view never uses one.
        if (touch == nullptr || Contains(s_IgnoredViews, touch->view))
            continue;
        int index = FindSlot(touch.get());
        if (index < 0)
            index = TakeFreeSlot(touch);
        if (index < 0)
        {
            // The other touches of the event are still handled, and so is the search for stale
            // ones.
            ErrorString("Out of free touches!");
            continue;
        }
        UpdateSlot(s_Live[index], *touch);
    }
    CancelStaleTouches(event);
}

void EntryTouchesBegan(const ios::UITouchRef* touches, int count, const ios::UIEvent& event)
{
    UpdateTouches(touches, count, event);
}
void EntryTouchesMoved(const ios::UITouchRef* touches, int count, const ios::UIEvent& event)
{
    UpdateTouches(touches, count, event);
}
void EntryTouchesEnded(const ios::UITouchRef* touches, int count, const ios::UIEvent& event)
{
    UpdateTouches(touches, count, event);
}
void EntryTouchesCancelled(const ios::UITouchRef* touches, int count, const ios::UIEvent& event)
{
    UpdateTouches(touches, count, event);
}

void PublishTouches()
{
    const uint32_t frame = s_InputFrame;
    int published = 0;
    for (uint32_t i = 0; i < s_HighWater; ++i)
    {
        TouchSlot& slot = s_Live[i];
        if (slot.object == nullptr)
            continue;
        // No event came for this touch in the frame. Either its deferred end is due now or the
        // finger is resting. A tap that begins and ends in frame 5 is thus published as began in
        // frame 5 and as ended in frame 6.
        if (slot.frame < frame && !IsEndPhase(slot.touch.phase))
        {
            if (IsEndPhase(slot.deferredEndPhase))
            {
                slot.touch.phase = slot.deferredEndPhase;
                slot.deferredEndPhase = 0;
            }
            else
                slot.touch.phase = kTouchPhaseStationary;
            slot.touch.positionDelta = Vector2f(0.0f, 0.0f);
            slot.frame = frame;
        }
        // Packed without gaps, so an index here is not the slot number; the finger ID is.
        g_PublishedTouches.slots[published++] = slot;
    }
    g_PublishedTouches.count = published;
    s_InputFrame = frame + 1;

    uint32_t highWater = 0;
    for (uint32_t i = 0; i < s_HighWater; ++i)
    {
        TouchSlot& slot = s_Live[i];
        // Ended slots are freed only after they were copied above. A slot with a deferred end
        // still has the began phase and survives until the next call.
        if (slot.frame < s_InputFrame && (slot.object == nullptr || IsEndPhase(slot.touch.phase)))
        {
            slot.object = nullptr;
            s_Retained[i].reset();
        }
        if (slot.object != nullptr)
            highWater = i + 1;
    }
    s_HighWater = highWater;

    // Has to follow the update of the published table, because the emulation counts its buttons
    // from it.
    EmulateMouseFromTouches(0);
    GetSensorServices().updateJoysticks();
}

// Also runs during static initialization through s_TouchTableReady, which therefore has to stay
// below the tables filled here. A finger ID is the slot's index and is used again by the next
// touch in that slot.
void ResetTouches()
{
    s_HighWater = 0;
    g_PublishedTouches.count = 0;
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        TouchSlot& slot = s_Live[i];
        slot = TouchSlot{};
        slot.touch.fingerId = i;
        slot.touch.phase = kTouchPhaseCanceled;
        slot.object = nullptr;
        s_Retained[i].reset();
    }
}

void ResetInput()
{
    // Reads the main view, so SetMainTouchView has to come first or force touch stays off. In
    // UIKit, capability 2 means available.
    s_ForceTouchAvailable =
        SystemAtLeast(9.0) && s_MainView != nullptr && s_MainView->ForceTouchCapability() == 2;
    const std::string model = ios::GetHardwareModel();
    // The size test makes model[6] valid. "iPad6,7" and "iPad6,8" pass, while "iPad6,11" fails on
    // its '1'.
    s_StylusDevice = SystemAtLeast(9.1) && model.size() > 6 && model.compare(0, 6, "iPad6,") == 0 &&
                     (model[6] == '7' || model[6] == '8');
    s_InputFrame = 1;
    ResetTouches();
    ClearAccelerationEvents();
    ResetMouseEmulation();
}

void ShutdownInput()
{
    ResetTouches();
    ClearAccelerationEvents();
    StopOrientationNotifications();
}

void StopOrientationNotifications()
{
    if (ios::IsGeneratingDeviceOrientationNotifications())
        ios::EndGeneratingDeviceOrientationNotifications();
}

uint32_t GetInputFrame()
{
    return s_InputFrame;
}

// Counts from the published table, so the result stays the same between two PublishTouches calls.
int CountActiveDirectTouches()
{
    int count = 0;
    for (int i = 0; i < g_PublishedTouches.count; ++i)
    {
        const TouchSlot& slot = g_PublishedTouches.slots[i];
        if (slot.object != nullptr && !IsEndPhase(slot.touch.phase) &&
            slot.touch.type != ios::UITouchTypeIndirect)
            ++count;
    }
    return count;
}

void SetMainTouchView(ios::UIView* view)
{
    s_MainView = view;
}

void SetStylusTouchSupport(bool enabled)
{
    s_StylusSupport = enabled;
}

bool IsMultiTouchEnabled()
{
    return s_MainView != nullptr && s_MainView->IsMultipleTouchEnabled();
}

bool IsMousePresent()
{
    return false;
}

Vector2f GetTouchScreenSize()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr && screen->GetWidth() > 0 && screen->GetHeight() > 0)
        return Vector2f(static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
    // Falls back to the view's size in points, as ScreenPosition does, while the screen manager
    // has no size yet.
    if (s_MainView != nullptr)
        return Vector2f(static_cast<float>(s_MainView->BoundsWidth()),
                        static_cast<float>(s_MainView->BoundsHeight()));
    return Vector2f(0.0f, 0.0f);
}

void SetTouchViewMode(const ios::UIView* view, int mode)
{
    // Removed from both lists first, so a view is in one of them at most. A mode other than 0 or 1
    // brings back normal handling.
    ForgetTouchView(view);
    if (mode == 0)
        s_IgnoredViews.push_back(view);
    else if (mode == 1)
        s_RebasedViews.push_back(view);
}

void ForgetTouchView(const ios::UIView* view)
{
    Remove(s_IgnoredViews, view);
    Remove(s_RebasedViews, view);
}

namespace
{
// Every slot carries its finger ID from the start.
const bool s_TouchTableReady = (ResetTouches(), true);
} // namespace
