#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"

class ConvertingRead;
class InputManager;
class PPtrRemap;
class StreamRead;
class StreamWrite;
class SwappedStreamRead;
class TypeTreeBuild;

// Key codes run from 0 (no key) to 569; mouse button i is 323 + i, joystick
// buttons start at 330.
constexpr int kKeyCodeCount = 570;
constexpr int kMouseButtonKeyCode = 323;
constexpr int kJoystickRowCount = 12;
constexpr int kJoystickAxisCount = 28;

// The code of an exact (case-sensitive) key name; 0 for an empty or unknown name.
int StringToKey(const char* name);
// The name of a code; empty for codes without a name or outside 0..569.
const char* KeyToString(int keyCode);
// Fills the name-to-code map; later calls do nothing until it is freed.
void BuildKeyNameMap();
void FreeKeyNameMap();

// One named virtual axis, smoothed once per frame from keys, the mouse or a
// joystick. Several axes may share a name.
class InputAxis
{
public:
    enum Type
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis();
    explicit InputAxis(const char* name);
    virtual ~InputAxis() = default;
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;

    // Moves the value toward this frame's input; deltaTime drives key axes.
    virtual void Update(const InputManager& input, float deltaTime);
    // Falls back toward 0 at the gravity rate, never past it.
    void DoGravity(float deltaTime);

    const EngineString& GetName() const { return m_Name; }
    void SetName(const char* name);
    uint32_t GetNameHash() const { return m_NameHash; }
    float GetValue() const { return value; }
    // The unsmoothed reading of a key axis; other kinds read their value.
    float GetRawReading() const { return type == kKeyOrMouseButton ? rawValue : value; }
    void SetValue(float newValue) { value = newValue; }
    void ResetValue() { value = 0.0f; }

    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    EngineString descriptiveName;
    EngineString descriptiveNegativeName;
    int32_t positiveButton;
    int32_t negativeButton;
    int32_t altPositiveButton;
    int32_t altNegativeButton;
    int32_t joyNum;
    int32_t type;
    float value;
    float rawValue;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;

private:
    EngineString m_Name;
    uint32_t m_NameHash;
};

// Turns raw device input into what scripts read (game-manager slot 1): the
// project's named axes, the key bit sets (held, went down this frame, went up
// this frame), the mouse and scroll movement, the joystick table and the
// per-frame text input.
//
// Main thread only; no locks. ProcessInput and InputEndFrame allocate nothing.
class InputManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 13;

    InputManager(MemoryLabel label, CreationMode mode);
    ~InputManager() override;

    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override { ResetInputAxes(); }
    // Back to the 18 default axes.
    void Reset() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap&) override {}
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    // Of the axes with this name, the value of largest magnitude (the first on
    // ties); 0 when none has the name.
    float GetAxis(const char* name) const;
    float GetAxisRaw(const char* name) const;
    bool GetButtonDown(const char* name) const;

    // A down report for a held key is no new press; an up report for a key
    // that is not held is no release. Codes outside 0..569 are ignored.
    void SetKeyState(int keyCode, bool down);
    bool GetKey(int keyCode) const { return TestBit(m_KeyHeld, keyCode) || TestBit(m_KeyDown, keyCode); }
    bool GetKeyDown(int keyCode) const { return TestBit(m_KeyDown, keyCode); }
    bool GetKeyUp(int keyCode) const { return TestBit(m_KeyUp, keyCode); }
    bool GetMouseButton(int button) const { return GetKey(kMouseButtonKeyCode + button); }

    // Row 0 combines all joysticks, rows 1 to 11 are joysticks 1 to 11; writes
    // outside the table are ignored, reads outside it answer 0.
    void SetJoystickAxisValue(int joystick, int axisIndex, float value);
    float GetJoystickAxisValue(int joystick, int axisIndex) const;

    // The joystick merge, then every axis in list order.
    void ProcessInput();
    void InputEndFrame();
    void ResetInputAxes();

    void MakeDefault();
    void AddSubmitAndCancelAxes();
    dynamic_array<InputAxis>& GetAxes() { return m_Axes; }
    const dynamic_array<InputAxis>& GetAxes() const { return m_Axes; }

    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    const Vector2f& GetScrollDelta() const { return m_ScrollDelta; }
    void SetScrollDelta(const Vector2f& delta) { m_ScrollDelta = delta; }
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    EngineString& GetInputString() { return m_InputString; }
    EngineString& GetCompositionString() { return m_CompositionString; }
    const Vector2f& GetTextFieldCursorPos() const { return m_CompositionCursorPos; }
    void SetTextFieldCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    bool ShouldQuit() const { return m_ShouldQuit; }
    void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }

    static void RegisterClass();
    static void InitializeClass() { BuildKeyNameMap(); }
    static void CleanupClass() { FreeKeyNameMap(); }

private:
    static constexpr int kKeyWordCount = (kKeyCodeCount + 31) / 32;

    static bool TestBit(const uint32_t (&bits)[kKeyWordCount], int keyCode)
    {
        return static_cast<unsigned>(keyCode) < static_cast<unsigned>(kKeyCodeCount) &&
               (bits[keyCode >> 5] & (1u << (keyCode & 31))) != 0;
    }

    dynamic_array<InputAxis> m_Axes;
    uint32_t m_KeyHeld[kKeyWordCount];
    uint32_t m_KeyDown[kKeyWordCount];
    uint32_t m_KeyUp[kKeyWordCount];
    Vector2f m_MouseDelta;
    Vector2f m_ScrollDelta;
    Vector2f m_MousePosition;
    float m_JoystickPos[kJoystickRowCount][kJoystickAxisCount];
    EngineString m_InputString;
    EngineString m_CompositionString;
    Vector2f m_CompositionCursorPos;
    int32_t m_IMECompositionMode;
    bool m_ShouldQuit;
    bool m_SimulateMouseWithTouches;

    friend class InputAxis;
};

// The manager of slot 1; the Ptr form is null before it is loaded.
InputManager& GetInputManager();
InputManager* GetInputManagerPtr();
