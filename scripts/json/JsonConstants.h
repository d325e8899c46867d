#pragma once

// The texts of the JSON node tree and its writers. The parser depends on none
// of them; the writers and the scalar conversions do.

#include <cstdint>
#include <string_view>

namespace app_scripts
{
inline constexpr std::u16string_view kJsonTrueText = u"true";
inline constexpr std::u16string_view kJsonFalseText = u"false";

inline constexpr std::u16string_view kJsonBaseNodeText = u"null";
inline constexpr std::u16string_view kJsonListOpen = u"[";
inline constexpr std::u16string_view kJsonListClose = u"]";
inline constexpr std::u16string_view kJsonListCloseIndented = u"]";
inline constexpr std::u16string_view kJsonMapOpen = u"{";
inline constexpr std::u16string_view kJsonMapOpenIndented = u"{";
inline constexpr std::u16string_view kJsonMapClose = u"}";
inline constexpr std::u16string_view kJsonSeparator = u",";
inline constexpr std::u16string_view kJsonQuote = u"\"";
inline constexpr std::u16string_view kJsonKeyEnd = u"\":";
inline constexpr std::u16string_view kJsonKeyEndIndented = u"\" : ";
inline constexpr std::u16string_view kJsonNewline = u"\n";
inline constexpr std::u16string_view kJsonIndent = u"   ";

inline constexpr std::u16string_view kJsonEscQuote = u"\\\"";
inline constexpr std::u16string_view kJsonEscBackslash = u"\\\\";
inline constexpr std::u16string_view kJsonEscBackspace = u"\\b";
inline constexpr std::u16string_view kJsonEscTab = u"\\t";
inline constexpr std::u16string_view kJsonEscLineFeed = u"\\n";
inline constexpr std::u16string_view kJsonEscFormFeed = u"\\f";
inline constexpr std::u16string_view kJsonEscReturn = u"\\r";

inline constexpr const char* kJsonErrUnbalancedClose = "JSON: a closing bracket has no open container";
inline constexpr const char* kJsonErrOpenQuote = "JSON: the text ends inside quotation marks";
inline constexpr const char* kJsonErrUnknownTag = "JSON binary form: unknown tag ";
inline constexpr const char* kJsonErrNoCompression = "JSON: the compressed binary form is not available";
// Past this many nested containers the text parser, the binary reader and
// the writers stop with kJsonErrTooDeep instead of exhausting the thread's
// stack (a tree built in code may even hold itself); the parser and the
// reader refuse what the writers would, so every tree they give writes.
inline constexpr int32_t kJsonMaxDepth = 1000;
inline constexpr const char* kJsonErrTooDeep = "JSON: containers nested deeper than 1000 levels";
inline constexpr const char* kJsonErrNegativeCount = "JSON binary form: negative container count ";
inline constexpr const char* kJsonErrSpentPlaceholder =
    "JSON: the placeholder has already been written through and has no parent left";

// The one-byte tags of the binary form.
enum class JsonBinaryTag : uint8_t
{
    List = 1,
    Map = 2,
    Text = 3,
    Int = 4,
    Double = 5,
    Bool = 6,
    Float = 7,
};
} // namespace app_scripts
