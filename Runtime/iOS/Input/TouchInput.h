#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/iOS/UIKit/Touch.h"
#include "Runtime/Foundation/Math/Vector2f.h"

// The touch store between the shell's views and the scripts: 128 tracking
// slots updated from every touch event, published once per frame as a stable
// snapshot that the bindings and the mouse emulation read. The finger ID of
// a touch is the number of its slot.
//
// Main thread only; no locks.

enum TouchPhase
{
    kTouchPhaseBegan = 0,
    kTouchPhaseMoved = 1,
    kTouchPhaseStationary = 2,
    kTouchPhaseEnded = 3,
    kTouchPhaseCanceled = 4,
};

// The public part of a touch: the managed Touch value, copied as it is.
struct Touch
{
    int32_t fingerId;
    Vector2f position;    // screen pixels, origin bottom-left
    Vector2f rawPosition; // view points, origin top-left
    Vector2f positionDelta;
    float timeDelta;
    int32_t tapCount;
    int32_t phase;
    int32_t type; // 0 direct, 1 indirect, 2 stylus
    float pressure;
    float maximumPossiblePressure;
    float radius;
    float radiusVariance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(Touch) == 68, "the managed Touch value is 68 bytes");
static_assert(offsetof(Touch, timeDelta) == 28 && offsetof(Touch, phase) == 36, "managed Touch layout");

constexpr int kMaxTouchCount = 128;

// One tracking slot: the public part, then what the store keeps for itself.
struct TouchSlot
{
    Touch touch;
    // The platform's touch object; null when the slot is free. The store
    // keeps the object alive through its own reference beside the table.
    const ios::UITouch* object;
    uint32_t frame;
    float timestamp;
    int32_t deferredEndPhase;
    int32_t reserved;
};
static_assert(sizeof(TouchSlot) == 96, "touch slots are 96 bytes");

// The shell's touch handlers: each hands the changed touches and the
// event's set of all touches to the store.
void EntryTouchesBegan(const ios::UITouchRef* touches, int count, const ios::UIEvent& event);
void EntryTouchesMoved(const ios::UITouchRef* touches, int count, const ios::UIEvent& event);
void EntryTouchesEnded(const ios::UITouchRef* touches, int count, const ios::UIEvent& event);
void EntryTouchesCancelled(const ios::UITouchRef* touches, int count, const ios::UIEvent& event);
void UpdateTouches(const ios::UITouchRef* touches, int count, const ios::UIEvent& event);

// Once per frame: deferred ends, stationary touches, the snapshot, the
// frame counter, freed slots, then the mouse emulation and the controllers.
void PublishTouches();
void ResetTouches();
// Graphics start: frame counter 1, no touches, no acceleration events.
void ResetInput();
// Player clean-up: no touches, no acceleration events, and the device's
// orientation notifications ended.
void ShutdownInput();
// Ends the device's orientation notifications when they are being generated.
void StopOrientationNotifications();
uint32_t GetInputFrame();

// The snapshot of the last publication, read in place by the scripts' touch
// getters (a hot path): written only by PublishTouches and ResetTouches.
struct PublishedTouchTable
{
    TouchSlot slots[kMaxTouchCount];
    int count;
};
extern PublishedTouchTable g_PublishedTouches;

inline int GetTouchCount()
{
    return g_PublishedTouches.count;
}
// Copies the public part of published touch `index`; false when the index
// is not below the count.
inline bool CopyTouch(int index, Touch* outTouch)
{
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(g_PublishedTouches.count) ||
        outTouch == nullptr)
        return false;
    *outTouch = g_PublishedTouches.slots[index].touch;
    return true;
}
// Published touches that are neither ended nor cancelled and not indirect.
int CountActiveDirectTouches();

// The shell's main view: touches of re-based views are measured in it, and
// its multiple-touch setting is what scripts read.
void SetMainTouchView(ios::UIView* view);
bool IsMultiTouchEnabled();
// Stylus touches measured precisely with their angles; off unless the shell
// turns it on before the application starts.
void SetStylusTouchSupport(bool enabled);
// The size in pixels touches are measured in: the screen's, or the main
// view's bounds while the screen has no size yet.
Vector2f GetTouchScreenSize();
bool IsMousePresent();
// Mode 0: the view's touches are ignored; mode 1: they are measured in the
// main view; any other mode only forgets the view.
void SetTouchViewMode(const ios::UIView* view, int mode);
void ForgetTouchView(const ios::UIView* view);
