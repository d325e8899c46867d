// The fixed table of key names, indexed by key code, and the map back from
// name to code.
#include <map>
#include <string_view>

#include "Runtime/Player/Settings/InputManager.h"

namespace
{
// Includes the terminating zero, so a name has at most 23 characters. The longest, "joystick 11
// button 19", has 21. A longer one would write past its row, which fails to compile because the
// table is a constant expression.
constexpr int kMaxKeyNameLength = 24;

struct KeyNameTable
{
    // Zero-filled on purpose: the setters write no terminator, and a code that is never set keeps
    // an empty name, which means it has no key name.
    char names[kKeyCodeCount][kMaxKeyNameLength] = {};

    constexpr void Set(int code, std::string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i)
            names[code][i] = text[i];
    }
    // The text followed by a decimal number (and an optional tail).
    constexpr void SetNumbered(int code, std::string_view text, int number, std::string_view tail = {})
    {
        char digits[12] = {};
        int count = 0;
        // Digits come out lowest first and are copied back in reverse: 19 is collected as '9', '1'
        // and written as "19". The do-while makes 0 produce one digit. The number must not be
        // negative.
        do
        {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        size_t at = 0;
        for (char c : text)
            names[code][at++] = c;
        while (count > 0)
            names[code][at++] = digits[--count];
        for (char c : tail)
            names[code][at++] = c;
    }
};

constexpr KeyNameTable MakeKeyNames()
{
    KeyNameTable table;
    table.Set(8, "backspace");
    table.Set(9, "tab");
    table.Set(12, "clear");
    table.Set(13, "return");
    table.Set(19, "pause");
    table.Set(27, "escape");
    table.Set(32, "space");
    table.Set(127, "delete");
    // Here the name is the character itself. Code 37 stays nameless, as do 65 to 90, so letters
    // are found by their lower-case form only.
    for (int code = 33; code <= 64; ++code)
    {
        if (code != 37)
            table.names[code][0] = static_cast<char>(code);
    }
    for (int code = 91; code <= 122; ++code)
        table.names[code][0] = static_cast<char>(code);
    // Runs from "world 0" at 160 to "world 95" at 255.
    for (int code = 160; code <= 255; ++code)
        table.SetNumbered(code, "world ", code - 160);
    for (int digit = 0; digit <= 9; ++digit)
        table.SetNumbered(256 + digit, "[", digit, "]");
    const std::string_view keypadAndMore[] = {"[.]",    "[/]", "[*]",     "[-]",      "[+]",  "enter",
                                              "equals", "up",  "down",    "right",    "left", "insert",
                                              "home",   "end", "page up", "page down"};
    // The loop count must equal the array length: 16 names fill 266 to 281, and "f1" follows at
    // 282.
    for (int i = 0; i < 16; ++i)
        table.Set(266 + i, keypadAndMore[i]);
    for (int f = 1; f <= 15; ++f)
        table.SetNumbered(281 + f, "f", f);
    const std::string_view modifiers[] = {
        "numlock",     "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl",
        "left ctrl",   "right alt", "left alt",    "right cmd",   "left cmd",     "left super",
        "right super", "alt gr",    "compose",     "help",        "print screen", "sys req",
        "break",       "menu",      "power",       "euro",        "undo"};
    // Fills 300 to 322; position 13, "alt gr", lands on 313. Inserting a name would shift the
    // codes of all names after it.
    for (int i = 0; i < 23; ++i)
        table.Set(300 + i, modifiers[i]);
    for (int button = 0; button <= 6; ++button)
        table.SetNumbered(kMouseButtonKeyCode + button, "mouse ", button);
    for (int button = 0; button < 20; ++button)
        table.SetNumbered(330 + button, "joystick button ", button);
    for (int joystick = 1; joystick <= 11; ++joystick)
    {
        for (int button = 0; button < 20; ++button)
        {
            // "joystick J button B": the number in the middle is written first.
            const int code = 330 + 20 * joystick + button;
            table.SetNumbered(code, "joystick ", joystick, " button ");
            size_t at = 0;
            // Finds the end of the prefix. For joystick 2, button 13 the code is 330 + 40 + 13 =
            // 383; "joystick 2 button " takes 18 characters, so "13" goes to positions 18 and 19.
            while (table.names[code][at] != '\0')
                ++at;
            char digits[4] = {};
            int count = 0;
            int number = button;
            do
            {
                digits[count++] = static_cast<char>('0' + number % 10);
                number /= 10;
            } while (number > 0);
            while (count > 0)
                table.names[code][at++] = digits[--count];
        }
    }
    return table;
}

constexpr KeyNameTable kKeyNames = MakeKeyNames();
// These checks pin the ends of the computed ranges, so a shifted code or miscounted list stops the
// build.
static_assert(std::string_view(kKeyNames.names[569]) == "joystick 11 button 19");
static_assert(std::string_view(kKeyNames.names[350]) == "joystick 1 button 0");
static_assert(std::string_view(kKeyNames.names[296]) == "f15");
static_assert(std::string_view(kKeyNames.names[322]) == "undo");
static_assert(kKeyNames.names[37][0] == '\0' && kKeyNames.names[65][0] == '\0');

// The keys are views into kKeyNames, which lives as long as the program, so the map owns no text.
typedef std::map<std::string_view, int> KeyNameMap;
KeyNameMap* s_KeyNameMap = nullptr;
} // namespace

void BuildKeyNameMap()
{
    if (s_KeyNameMap != nullptr)
        return;
    s_KeyNameMap = new KeyNameMap();
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        // Nameless codes stay out of the map. emplace keeps the first entry, so a repeated name
        // would give its lowest code, as the linear search does.
        if (kKeyNames.names[code][0] != '\0')
            s_KeyNameMap->emplace(kKeyNames.names[code], code);
    }
}

void FreeKeyNameMap()
{
    delete s_KeyNameMap;
    // Clearing the pointer sends StringToKey back to the table search and lets BuildKeyNameMap
    // build again.
    s_KeyNameMap = nullptr;
}

int StringToKey(const char* name)
{
    // Without this check an empty name would match the first nameless code in the search below.
    // Matching is exact: "space" gives 32, "Space" gives 0, the answer for an unknown name.
    if (name == nullptr || name[0] == '\0')
        return 0;
    if (s_KeyNameMap != nullptr)
    {
        KeyNameMap::const_iterator found = s_KeyNameMap->find(name);
        return found != s_KeyNameMap->end() ? found->second : 0;
    }
    // Before the class is initialised (or after its clean-up) the table is searched.
    for (int code = 1; code < kKeyCodeCount; ++code)
    {
        if (std::string_view(kKeyNames.names[code]) == name)
            return code;
    }
    return 0;
}

const char* KeyToString(int keyCode)
{
    if (keyCode < 0 || keyCode >= kKeyCodeCount)
        return "";
    // Points into the static table, so the caller must not free it. A nameless code in range also
    // gives an empty string, never null.
    return kKeyNames.names[keyCode];
}
