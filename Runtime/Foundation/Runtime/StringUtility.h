#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"

// Byte-string helpers used all over the engine. Case folding is ASCII only:
// A to Z become a to z, every other byte is left alone.

EngineString ToLower(std::string_view text);

// Equal lengths and equal bytes up to the first NUL.
bool StringEquals(std::string_view a, std::string_view b);
// The NUL-terminated prefix starts the buffer; an empty prefix always does.
bool BeginsWith(const char* buffer, const char* prefix);
// Byte-wise comparison as unsigned bytes: the difference of the first
// differing bytes, 0 when equal.
int CompareStrings(const char* a, const char* b);
// The same after folding A to Z to a to z.
int CompareStringNoCase(const char* a, const char* b);

EngineString ConcatCStrings(const char* a, const char* b);
EngineString AppendCString(const EngineString& string, const char* c);
// a, the separator only when both sides are non-empty, then b.
ScratchString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b);

// The text without leading and trailing bytes that belong to the set.
EngineString Trim(std::string_view text, std::string_view characters);

// Appends the non-empty pieces between separators. maxPieces 0 means no
// limit; with n >= 1 at most n - 1 pieces are cut and the non-empty rest of
// the text is the last piece.
void Split(std::string_view text, char separator, dynamic_array<EngineString>& output, size_t maxPieces = 0);
// All non-empty pieces of a byte range.
void SplitRange(const char* bytes, size_t length, char separator, dynamic_array<EngineString>& output);

// Decimal text to an integer; text that is not a number gives 0.
long StringToLong(const char* text);
EngineString IntToString(int32_t value);

// Sign, digits, optional "." and fraction digits, no exponent. consumed, when
// given, receives the number of characters that formed the number.
float SimpleStringToFloat(const char* text, int* consumed = nullptr);

// Two lower-case hexadecimal digits per byte, high nibble first.
EngineString BytesToHexString(const void* bytes, size_t count);
// Two characters per byte ("0"-"9", "A"-"Z" and "a"-"z" with A = a = 10).
// Reads no further than the text: when it holds fewer than 2 x count
// characters only the whole pairs present are converted. Returns the number
// of bytes written.
size_t HexStringToBytes(std::string_view text, size_t count, void* output);
