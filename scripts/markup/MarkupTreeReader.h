#pragma once

// A small reader of XML-like markup into a tree of hash tables and lists,
// with values read back by a path text. Each element becomes a MarkupNode: its
// text under kMarkupTextKey, its tag name under kMarkupNameKey, each attribute
// under kMarkupAttributePrefix + name (its value text, or true when it has
// none), and per child tag name a MarkupNodeList of those children in
// document order. Processing instructions, declarations and comments are
// skipped; raw sections go into the text as they stand.
//
// Failures are the runtime's: a closing tag with no open element raises the
// empty-stack error, a path index that is not a number the format error, one
// outside its list the index error. A path that leads nowhere is logged.

#include "Platform/Zembla/corlib/Collections.h"
#include "Platform/Zembla/corlib/String.h"

#include <string_view>

namespace app_scripts
{
inline constexpr std::u16string_view kLessThan = u"<";
inline constexpr std::u16string_view kGreaterThan = u">";
inline constexpr std::u16string_view kSpace = u" ";
inline constexpr std::u16string_view kQuote = u"\"";
inline constexpr std::u16string_view kSlash = u"/";
inline constexpr std::u16string_view kQuestion = u"?";
inline constexpr std::u16string_view kEquals = u"=";
inline constexpr std::u16string_view kExclamation = u"!";
inline constexpr std::u16string_view kDash = u"-";
inline constexpr std::u16string_view kCloseBracket = u"]";
inline constexpr std::u16string_view kMarkupTextKey = u"_text";
inline constexpr std::u16string_view kMarkupNameKey = u"_name";
inline constexpr std::u16string_view kMarkupAttributePrefix = u"@";
inline constexpr std::u16string_view kMarkupPathSeparator = u">";
inline constexpr std::u16string_view kRawSectionMarker = u"<![CDATA[";
inline constexpr std::u16string_view kDeclarationMarker = u"<!DOCTYPE";
inline constexpr std::u16string_view kCommentMarker = u"<!--";
inline constexpr std::u16string_view kMarkupPathError1 = u"Markup path not found: ";
inline constexpr std::u16string_view kMarkupPathError2 = u" -- walked: ";

class MarkupNodeList final : public zembla::ArrayList
{
    ZEMBLA_CLASS(MarkupNodeList, zembla::ArrayList)
};

class MarkupNode final : public zembla::Hashtable
{
    ZEMBLA_CLASS(MarkupNode, zembla::Hashtable)
public:
    // The result of the path walk when it is of the kind asked for, else null.
    zembla::Ref<MarkupNodeList> GetNodeList(zembla::Ref<zembla::String> path);
    zembla::Ref<MarkupNode> GetNode(zembla::Ref<zembla::String> path);
    zembla::Ref<zembla::String> GetValue(zembla::Ref<zembla::String> path);

    // Walks the path from this node: parts split at kMarkupPathSeparator
    // alternate between a key and an index. A key must name a node list,
    // except the last part, which gives its entry whatever it holds; an index
    // must give a node. Where the walk cannot go on it logs kMarkupPathError1,
    // the path, kMarkupPathError2 and the parts walked, and returns what it
    // reached. The empty path gives this node.
    zembla::Ref<zembla::Object> Walk(zembla::Ref<zembla::String> path);
};

class MarkupTreeReader final : public zembla::Object
{
    ZEMBLA_CLASS(MarkupTreeReader, zembla::Object)
public:
    void Ctor();
    // The root node, whose child lists hold the top-level elements; its own
    // text is empty. A null text raises NullReferenceException.
    zembla::Ref<MarkupNode> Parse(zembla::Ref<zembla::String> text);

    char16_t lessThan;
    char16_t greaterThan;
    char16_t space;
    char16_t quote;
    char16_t slash;
    char16_t question;
    char16_t equals;
    char16_t exclamation;
    char16_t dash;
    char16_t closeBracket;
};
} // namespace app_scripts
