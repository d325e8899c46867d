#include "Runtime/Gfx/Properties/ScriptingStringToPropertyID.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/UnicodeConversion.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"

int32_t ScriptingStringToPropertyID(const uint16_t* units, size_t unitCount)
{
    if (units == nullptr)
        return FastPropertyName::kUninitialized;

    // Up to 4 UTF-8 bytes per unit, plus the terminator.
    char* text = static_cast<char*>(ORVEX_MALLOC(kMemTempAlloc, unitCount * 4 + 1));
    size_t byteCount = 0;
    Utf16ToUtf8Lenient(units, unitCount, text, byteCount);
    text[byteCount] = '\0';
    // A request queued before start-up would keep this buffer's address, so
    // the name is looked up or registered only when the table exists.
    int32_t id = FastPropertyName::LookupOrRegister(text);
    ORVEX_FREE(kMemTempAlloc, text);
    return id;
}
