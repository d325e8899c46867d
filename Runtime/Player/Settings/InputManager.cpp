/*
 * Turns raw key, mouse and joystick state into named axis values that callers look up by name.
 * Device reports land in the key bit sets, the movement deltas and the joystick table.
 * ProcessInput then merges the joysticks and lets every axis compute its value from that shared
 * state. InputEndFrame wipes the one-frame parts, so it has to run after ProcessInput and after
 * the code that reads presses. The axis list comes from the tables below or from serialized data,
 * and both spell keys as text, so the key name map must be filled before axes are built or
 * transferred.
 */
#include "Runtime/Player/Settings/InputManager.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "Runtime/Foundation/Hashing/HashString32.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

namespace
{
// Fields the editor shows in its simplified view.
constexpr uint32_t kSimplifiedFlag = kShowInInspectorFlag;

void InstallInputManager(void*)
{
    // The null stands in the post-initialise position: this class has no work to do at that stage.
    // InitializeClass fills the key name map and CleanupClass frees it.
    InstallPlayerClassCallbacks(InputManager::kClassID, &InputManager::RegisterClass,
                                &InputManager::InitializeClass, nullptr, &InputManager::CleanupClass);
}

InitAndCleanupRegistration s_InputManagerRegistration(&InstallInputManager, nullptr, 0);

// Stored as a key name, kept as a code; a field that is absent keeps its code.
template <class TransferFunction>
void TransferKey(TransferFunction& transfer, int32_t& keyCode, const char* name)
{
    // Starting from the name of the current code is what lets an absent field survive: the
    // transfer leaves the text alone and it converts back to the same code.
    EngineString keyName(KeyToString(keyCode));
    transfer.Transfer(keyName, name, kSimplifiedFlag);
    transfer.Align();
    // Compiled in for reading transfers alone, so writing never changes the code.
    if constexpr (TransferFunction::kIsReading)
        keyCode = StringToKey(keyName.c_str());
}

// One row of the built-in axis tables. Keys are held as names and not codes because the rows are
// constant data, while the name map is filled at run time; AppendAxis does the lookup.
struct DefaultAxis
{
    const char* name;
    // Holds an InputAxis::Type value: 0 for keys, 1 for mouse movement, 2 for a joystick axis.
    int type;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    float gravity;
    float dead;
    float sensitivity;
    // If set, pressing against the current direction drops the value to 0 before it starts to
    // climb the other way.
    bool snap;
    bool invert;
    // Read for mouse and joystick rows; key rows leave it at 0.
    int axis;
};

// Names repeat on purpose of lookup: "Horizontal" has a key row and a joystick row, and GetAxis
// takes the stronger. With sensitivity 3 a held key needs about a third of a second to reach 1.
// With 1000, a frame of 0.001 s or longer already gets there, so those rows act as on/off buttons.
const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", 0, "right", "left", "d", "a", 3.0f, 0.001f, 3.0f, true, false, 0},
    {"Vertical", 0, "up", "down", "w", "s", 3.0f, 0.001f, 3.0f, true, false, 0},
    {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire2", 0, "left alt", "", "mouse 1", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire3", 0, "left shift", "", "mouse 2", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Jump", 0, "space", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Mouse X", 1, "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, 0},
    {"Mouse Y", 1, "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, 1},
    {"Mouse ScrollWheel", 1, "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, 2},
    {"Horizontal", 2, "", "", "", "", 0.0f, 0.19f, 1.0f, false, false, 0},
    {"Vertical", 2, "", "", "", "", 0.0f, 0.19f, 1.0f, false, true, 1},
    {"Fire1", 0, "joystick button 0", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire2", 0, "joystick button 1", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire3", 0, "joystick button 2", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Jump", 0, "joystick button 3", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
};

// Kept apart from the main table because the version upgrade in InputManager::Transfer appends
// just these three rows.
const DefaultAxis kSubmitAndCancelAxes[] = {
    {"Submit", 0, "return", "", "joystick button 0", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Submit", 0, "enter", "", "space", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Cancel", 0, "escape", "", "joystick button 1", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
};

void AppendAxis(dynamic_array<InputAxis>& axes, const DefaultAxis& entry)
{
    // The reference points into the array, so it must not be kept past the next append, which may
    // move the elements.
    InputAxis& axis = axes.emplace_back(entry.name);
    axis.type = entry.type;
    axis.positiveButton = StringToKey(entry.positive);
    axis.negativeButton = StringToKey(entry.negative);
    axis.altPositiveButton = StringToKey(entry.altPositive);
    axis.altNegativeButton = StringToKey(entry.altNegative);
    axis.gravity = entry.gravity;
    axis.dead = entry.dead;
    axis.sensitivity = entry.sensitivity;
    axis.snap = entry.snap;
    axis.invert = entry.invert;
    axis.axis = entry.axis;
}
} // namespace

InputAxis::InputAxis()
    : positiveButton(0), negativeButton(0), altPositiveButton(0), altNegativeButton(0), joyNum(0),
      type(kKeyOrMouseButton), value(0.0f), rawValue(0.0f), axis(0), gravity(0.0f), dead(0.001f),
      sensitivity(0.1f), snap(false), invert(false), m_NameHash(HashString32(""))
{
}

// Delegates first so that the numeric fields have their defaults, then replaces the name and its
// hash together.
InputAxis::InputAxis(const char* name) : InputAxis()
{
    SetName(name);
}

// Name and hash must change as a pair. The lookups reject an axis on its hash before they compare
// text, so a stale hash would make the axis impossible to find.
void InputAxis::SetName(const char* name)
{
    m_Name = name;
    m_NameHash = HashString32(m_Name.c_str());
}

// The order of the calls and the Align after each string or run of bools define the stored layout,
// so they can't be rearranged without changing the format. The current value and raw value are
// left out, being per-frame state.
template <class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    // The hash is not stored. A read fills m_Name directly and bypasses SetName, so the hash is
    // worked out again here.
    m_NameHash = HashString32(m_Name.c_str());
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Align();
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    transfer.Align();
    TransferKey(transfer, negativeButton, "negativeButton");
    TransferKey(transfer, positiveButton, "positiveButton");
    TransferKey(transfer, altNegativeButton, "altNegativeButton");
    TransferKey(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", kSimplifiedFlag);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", kSimplifiedFlag);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

// Moves the value by gravity times deltaTime and stops at 0. With value 0.05, gravity 3 and a
// frame of 0.02 s the step is 0.06; the result of -0.01 has crossed zero and becomes 0. Without
// that stop the value would swing around 0 forever.
void InputAxis::DoGravity(float deltaTime)
{
    if (gravity == 0.0f)
        return;
    if (value > 0.0f)
    {
        value -= deltaTime * gravity;
        if (value < 0.0f)
            value = 0.0f;
    }
    else if (value < 0.0f)
    {
        value += deltaTime * gravity;
        if (value > 0.0f)
            value = 0.0f;
    }
}

// Key axes build on the value of the previous frame, whereas mouse and joystick axes compute
// theirs afresh. That is why an inverted value is turned back first: otherwise a held key on an
// inverted axis would push against its own earlier progress.
void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The value was stored negated by the previous update.
    if (invert)
        value = -value;

    switch (type)
    {
    case kJoystickAxis:
    {
        // Joystick number 0 reads the merged row, so ProcessInput has to finish the merge before
        // it updates axes. Numbers outside the table read as 0.
        rawValue = input.GetJoystickAxisValue(joyNum, axis);
        // Past the dead zone the rest of the range is stretched back to 0..1, so the output starts
        // from 0 without a jump. With sensitivity 1 and dead 0.19, a reading of 0.1 gives 0, 0.595
        // gives 0.405 / 0.81 = 0.5, and 1 gives 1.
        const float v = sensitivity * rawValue;
        // The clamp comes before the dead zone: readings beyond 1 are not rescaled.
        if (v > 1.0f)
            value = 1.0f;
        else if (v < -1.0f)
            value = -1.0f;
        else if (-dead < v && v < dead)
            value = 0.0f;
        else if (v > 0.0f)
            value = (v - dead) / (1.0f - dead);
        else
            value = -((-v - dead) / (1.0f - dead));
        break;
    }
    case kMouseMovement:
    {
        // The deltas already are this frame's movement, so they are neither multiplied by
        // deltaTime nor clamped: a delta of 20 at sensitivity 0.1 gives 2.
        float delta;
        switch (axis)
        {
        case 0:
            delta = input.m_MouseDelta.x;
            break;
        case 1:
            delta = input.m_MouseDelta.y;
            break;
        case 3:
            delta = input.m_ScrollDelta.x;
            break;
        // Vertical scroll is index 2, as in the "Mouse ScrollWheel" row, and also the fallback for
        // any index not listed above.
        default:
            delta = input.m_ScrollDelta.y;
            break;
        }
        // Kept without sensitivity, but GetRawReading returns the scaled value for mouse axes.
        rawValue = delta;
        value = sensitivity * delta;
        break;
    }
    case kKeyOrMouseButton:
    {
        // GetKey also answers true for a key that went down this frame, so a tap pressed and
        // released between two updates still moves the axis once.
        const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        // Remains 0 when neither side or both sides are held. With both held no branch below runs,
        // so the value stays where it is and does not decay.
        rawValue = 0.0f;
        if (positive && !negative)
        {
            // Snapping uses up this frame: -0.6 becomes 0 now and starts to climb at the next
            // update.
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                // While the value is still on the far side, gravity helps sensitivity. From -0.5
                // with both at 3 and a frame of 0.02 s, the first step gives -0.44 and the second
                // -0.38.
                value += deltaTime * sensitivity;
                if (value < 0.0f)
                    value += deltaTime * gravity;
            }
            // High sensitivities overshoot by far, for example 1000 * 0.02 = 20, so the limit is
            // applied after the step.
            if (value > 1.0f)
                value = 1.0f;
            rawValue = 1.0f;
        }
        else if (negative && !positive)
        {
            // Mirror image of the positive side, with the limit at -1.
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= deltaTime * sensitivity;
                if (value > 0.0f)
                    value -= deltaTime * gravity;
            }
            if (value < -1.0f)
                value = -1.0f;
            rawValue = -1.0f;
        }
        else if (!positive && !negative)
            DoGravity(deltaTime);
        break;
    }
    default:
        break;
    }

    // Readers see the flipped sign. The next update undoes it for the value alone, because the
    // three axis kinds assign rawValue anew.
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

// A new manager starts with the default axes. StringToKey resolves their keys here, which needs
// the name map to be filled already.
InputManager::InputManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_Axes(label), m_KeyHeld{}, m_KeyDown{}, m_KeyUp{}, m_JoystickPos{},
      m_IMECompositionMode(0), m_ShouldQuit(false), m_SimulateMouseWithTouches(true)
{
    MakeDefault();
}

InputManager::~InputManager() = default;

// MakeDefault appends, so the list is emptied first; otherwise 18 axes would become 36. Key and
// joystick state is not touched, which is the task of ResetInputAxes.
void InputManager::Reset()
{
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefault();
}

// Adds 15 rows and then 3. List order matters to readers, since the earlier of two equally strong
// axes wins.
void InputManager::MakeDefault()
{
    for (const DefaultAxis& entry : kDefaultAxes)
        AppendAxis(m_Axes, entry);
    AddSubmitAndCancelAxes();
}

// Appends without looking for axes of the same name, so a second call on one list duplicates them.
void InputManager::AddSubmitAndCancelAxes()
{
    for (const DefaultAxis& entry : kSubmitAndCancelAxes)
        AppendAxis(m_Axes, entry);
}

// The axis list is the only stored part; key bits, deltas and text live at run time.
template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes", kSimplifiedFlag);
    // The version test exists just in the converting instantiation. It comes after the list
    // transfer so that the new axes join the stored ones.
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        // Projects from before the UI axes existed gain them.
        if (transfer.IsVersionSmallerOrEqual(1))
            AddSubmitAndCancelAxes();
    }
}

// A template can't be virtual, so each of these overrides binds the shared Transfer to one
// transfer kind.
void InputManager::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void InputManager::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
void InputManager::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void InputManager::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void InputManager::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}

// Every transfer kind, for callers that transfer the record directly.
template void InputManager::Transfer<StreamWrite>(StreamWrite&);
// The template bodies are defined in this source file, so a kind without an instantiation here
// would fail to link when used elsewhere.
template void InputManager::Transfer<StreamRead>(StreamRead&);
template void InputManager::Transfer<PPtrRemap>(PPtrRemap&);
template void InputManager::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void InputManager::Transfer<SwappedStreamRead>(SwappedStreamRead&);
template void InputManager::Transfer<ConvertingRead>(ConvertingRead&);
template void InputAxis::Transfer<StreamWrite>(StreamWrite&);
template void InputAxis::Transfer<StreamRead>(StreamRead&);
template void InputAxis::Transfer<PPtrRemap>(PPtrRemap&);
template void InputAxis::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void InputAxis::Transfer<SwappedStreamRead>(SwappedStreamRead&);
template void InputAxis::Transfer<ConvertingRead>(ConvertingRead&);

float InputManager::GetAxis(const char* name) const
{
    if (name == nullptr)
        return 0.0f;
    const uint32_t hash = HashString32(name);
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.GetNameHash() == hash && std::strcmp(axis.GetName().c_str(), name) == 0 &&
            std::fabs(axis.GetValue()) > std::fabs(result))
            result = axis.GetValue();
    }
    return result;
}

// Same search over GetRawReading: key axes supply -1, 0 or 1 without the ramp, the other kinds
// their normal value.
float InputManager::GetAxisRaw(const char* name) const
{
    if (name == nullptr)
        return 0.0f;
    const uint32_t hash = HashString32(name);
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.GetNameHash() == hash && std::strcmp(axis.GetName().c_str(), name) == 0 &&
            std::fabs(axis.GetRawReading()) > std::fabs(result))
            result = axis.GetRawReading();
    }
    return result;
}

// Reads the down bits directly, so the answer does not depend on ProcessInput and holds until
// InputEndFrame. Negative keys count too: pressing "left" is a press of "Horizontal".
bool InputManager::GetButtonDown(const char* name) const
{
    if (name == nullptr)
        return false;
    const uint32_t hash = HashString32(name);
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.type != InputAxis::kKeyOrMouseButton || axis.GetNameHash() != hash ||
            std::strcmp(axis.GetName().c_str(), name) != 0)
            continue;
        if (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
            GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton))
            return true;
    }
    return false;
}

void InputManager::SetKeyState(int keyCode, bool down)
{
    if (keyCode < 0 || keyCode >= kKeyCodeCount)
        return;
    // The upper bits of the code choose the 32-bit word and the lower five the bit within it. Code
    // 323 lands in word 10, bit 3; the highest code, 569, lands in word 17, the last one.
    const int word = keyCode >> 5;
    const uint32_t bit = 1u << (keyCode & 31);
    if (down)
    {
        // The held bit must be tested before it is set below, or no press would ever be noticed.
        if ((m_KeyHeld[word] & bit) == 0)
            m_KeyDown[word] |= bit;
        m_KeyHeld[word] |= bit;
    }
    else
    {
        // A release leaves the down bit alone, so a key pressed and released in one frame shows
        // both edges.
        if ((m_KeyHeld[word] & bit) != 0)
            m_KeyUp[word] |= bit;
        m_KeyHeld[word] &= ~bit;
    }
}

// Values written to row 0 last only until ProcessInput rebuilds that row from the others.
void InputManager::SetJoystickAxisValue(int joystick, int axisIndex, float value)
{
    if (joystick < 0 || joystick >= kJoystickRowCount || axisIndex < 0 || axisIndex >= kJoystickAxisCount)
        return;
    m_JoystickPos[joystick][axisIndex] = value;
}

float InputManager::GetJoystickAxisValue(int joystick, int axisIndex) const
{
    if (joystick < 0 || joystick >= kJoystickRowCount || axisIndex < 0 || axisIndex >= kJoystickAxisCount)
        return 0.0f;
    return m_JoystickPos[joystick][axisIndex];
}

void InputManager::ProcessInput()
{
    // Row 0 holds, per axis, the reading of largest magnitude over all
    // joysticks; on ties the lower joystick number wins.
    float* combined = m_JoystickPos[0];
    // Clearing comes first because the merge replaces a reading only with a stronger one; last
    // frame's peak would otherwise stick. Readings of 0.3, -0.8 and 0.8 merge to -0.8.
    for (int j = 0; j < kJoystickAxisCount; ++j)
        combined[j] = 0.0f;
    for (int row = 1; row < kJoystickRowCount; ++row)
    {
        for (int j = 0; j < kJoystickAxisCount; ++j)
        {
            if (std::fabs(m_JoystickPos[row][j]) > std::fabs(combined[j]))
                combined[j] = m_JoystickPos[row][j];
        }
    }

    const TimeManager* time = GetTimeManagerPtr();
    // With no time manager the step is 0: key axes neither ramp nor decay, while mouse and
    // joystick axes still follow their devices.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Clears what describes a single frame. Held keys, the joystick table and the mouse position are
// lasting state and carry over.
void InputManager::InputEndFrame()
{
    std::memset(m_KeyDown, 0, sizeof(m_KeyDown));
    std::memset(m_KeyUp, 0, sizeof(m_KeyUp));
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
    m_InputString.clear();
}

// Held bits go as well, so a key that is still physically down reads as up until it is reported
// down again, and that report counts as a new press.
void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.ResetValue();
    std::memset(m_KeyHeld, 0, sizeof(m_KeyHeld));
    std::memset(m_KeyDown, 0, sizeof(m_KeyDown));
    std::memset(m_KeyUp, 0, sizeof(m_KeyUp));
    std::memset(m_JoystickPos, 0, sizeof(m_JoystickPos));
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
}

void InputManager::RegisterClass()
{
    // The base comes first because the registration below refers to it by its class ID.
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "InputManager", sizeof(InputManager),
                        &ProduceObjectOfClass<InputManager>, false);
}

// The cast is unchecked, so call this only once the manager is loaded. The pointer form below
// yields null for an empty slot or an object of another type.
InputManager& GetInputManager()
{
    return static_cast<InputManager&>(GetGameManagerFromSlot(kInputManagerSlot));
}

InputManager* GetInputManagerPtr()
{
    return dynamic_cast<InputManager*>(GetGameManagerPtrFromSlot(kInputManagerSlot));
}
