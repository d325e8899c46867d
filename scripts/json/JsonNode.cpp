/*
 * Lets a caller read and write any node without first testing its kind. The base class answers
 * each operation with a neutral default, and its number and truth conversions go through GetText
 * and SetText, so a text node only has to store a string. A placeholder instead builds a text,
 * list or map node and attaches it to its parent, which may be a placeholder too, so a missing
 * path is built from the leaf upwards. Its parent reference is the state that matters: once
 * cleared, the placeholder accepts no further write.
 */
#include "scripts/json/JsonNode.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/NumberText.h"

namespace app_scripts
{
using zembla::Ref;
using zembla::String;

namespace
{
bool IsWhite(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u0085' || c == u'\u00A0' || c == u'\u1680' ||
           (c >= u'\u2000' && c <= u'\u200A') || c == u'\u2028' || c == u'\u2029' || c == u'\u202F' ||
           c == u'\u205F' || c == u'\u3000';
}

// Only text is folded, so word must already be in lower case; characters outside A to Z must match
// exactly.
bool EqualsIgnoringAsciiCase(std::u16string_view text, std::u16string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + (u'a' - u'A'));
        if (c != word[i])
            return false;
    }
    return true;
}

std::u16string_view ViewOf(const Ref<String>& text)
{
    return text.IsNull() ? std::u16string_view() : text->View();
}
} // namespace

void RaiseJsonError(const std::string& message)
{
    zembla::Raise(zembla::New<zembla::Exception>(String::FromUtf8(message)));
}

// ---- JsonValueNode: the neutral defaults ----

Ref<String> JsonValueNode::ToString()
{
    return String::FromUtf16(kJsonBaseNodeText);
}
int32_t JsonValueNode::GetHashCode()
{
    return zembla::Object::GetHashCode();
}
bool JsonValueNode::Equals(Ref<zembla::Object> other)
{
    return other.AsObject() == this;
}

void JsonValueNode::Insert(Ref<String>, Ref<JsonValueNode>) {}
Ref<JsonValueNode> JsonValueNode::GetAt(int32_t)
{
    return nullptr;
}
void JsonValueNode::SetAt(int32_t, Ref<JsonValueNode>) {}
Ref<JsonValueNode> JsonValueNode::GetChild(Ref<String>)
{
    return nullptr;
}
void JsonValueNode::SetChild(Ref<String>, Ref<JsonValueNode>) {}
Ref<String> JsonValueNode::GetText()
{
    return String::Empty();
}
void JsonValueNode::SetText(Ref<String>) {}
int32_t JsonValueNode::ChildCount()
{
    return 0;
}
// Goes through the virtual Insert, so a container that overrides Insert gets Append as well. The
// list ignores the empty key and the map replaces it with a random one.
void JsonValueNode::Append(Ref<JsonValueNode> node)
{
    Insert(String::Empty(), node);
}
Ref<JsonValueNode> JsonValueNode::RemoveKey(Ref<String>)
{
    return nullptr;
}
Ref<JsonValueNode> JsonValueNode::RemoveAt(int32_t)
{
    return nullptr;
}
Ref<JsonValueNode> JsonValueNode::RemoveNode(Ref<JsonValueNode> node)
{
    return node;
}

// The co_return makes this a coroutine, so a node without children gives an empty walk rather than
// null.
Ref<zembla::IEnumerator> JsonValueNode::Children()
{
    co_return;
}

Ref<String> JsonValueNode::ToIndentedText(Ref<String>)
{
    return ToJsonText();
}

// Text that is not a whole number in the int32 range gives 0, so a failure looks the same as a
// stored zero: "2.5" yields 0.
int32_t JsonValueNode::GetInt()
{
    int32_t value = 0;
    return zembla::TryParseInt32(ViewOf(GetText()), zembla::kNumberStyleInteger,
                                 zembla::CurrentNumberFormat(), value)
               ? value
               : 0;
}

void JsonValueNode::SetInt(int32_t value)
{
    SetText(zembla::Int32ToString(value));
}

float JsonValueNode::GetFloat()
{
    float value = 0;
    return zembla::TryParseSingle(ViewOf(GetText()), zembla::kNumberStyleAny, zembla::CurrentNumberFormat(),
                                  value)
               ? value
               : 0.0f;
}

void JsonValueNode::SetFloat(float value)
{
    SetText(zembla::SingleToString(value));
}

double JsonValueNode::GetDouble()
{
    double value = 0;
    return zembla::TryParseDouble(ViewOf(GetText()), zembla::kNumberStyleAny, zembla::CurrentNumberFormat(),
                                  value)
               ? value
               : 0.0;
}

void JsonValueNode::SetDouble(double value)
{
    SetText(zembla::DoubleToString(value));
}

bool JsonValueNode::GetBool()
{
    std::u16string_view text = ViewOf(GetText());
    // Noted before trimming, so text of spaces alone still counts as non-empty. " TRUE " gives
    // true and "False" gives false; "0" and "   " match neither word and give true.
    const bool empty = text.empty();
    while (!text.empty() && IsWhite(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhite(text.back()))
        text.remove_suffix(1);
    if (EqualsIgnoringAsciiCase(text, u"true"))
        return true;
    if (EqualsIgnoringAsciiCase(text, u"false"))
        return false;
    return !empty;
}

void JsonValueNode::SetBool(bool value)
{
    SetText(String::FromUtf16(value ? kJsonTrueText : kJsonFalseText));
}

Ref<JsonListNode> JsonValueNode::AsList()
{
    return nullptr;
}
Ref<JsonMapNode> JsonValueNode::AsMap()
{
    return nullptr;
}
void JsonValueNode::WriteBinary(Ref<zembla::BinaryWriter>) {}

// The first test covers two nulls and the same node. The placeholder test goes by class, so a
// spent placeholder still equals null, while two different placeholders are unequal.
bool JsonValueNode::op_Equality(Ref<zembla::Object> a, Ref<zembla::Object> b)
{
    if (a.AsObject() == b.AsObject())
        return true;
    const auto isPlaceholder = [](const Ref<zembla::Object>& node)
    { return JsonNodeAs<JsonPendingNode>(node.AsObject()) != nullptr; };
    return (a.IsNull() && isPlaceholder(b)) || (b.IsNull() && isPlaceholder(a));
}

Ref<JsonValueNode> JsonValueNode::MakeText(Ref<String> text)
{
    return zembla::New<JsonTextNode>(text);
}

// The test catches placeholders as well as null. Without it a missing key would read as the empty
// text and could not be told from an empty value. Containers do not override GetText and give the
// empty text.
Ref<String> JsonValueNode::TextOrNull(Ref<JsonValueNode> node)
{
    if (op_Equality(node, nullptr))
        return nullptr;
    return node->GetText();
}

// ---- JsonTextNode ----

void JsonTextNode::Ctor(Ref<String> value)
{
    text = value.IsNull() ? String::Empty() : value;
}

// SetInt ends in SetText, so the number is kept as text only: 42 is stored as "42", and GetInt
// parses it again.
void JsonTextNode::Ctor(int32_t value)
{
    text = String::Empty();
    SetInt(value);
}

void JsonTextNode::Ctor(float value)
{
    text = String::Empty();
    SetFloat(value);
}

void JsonTextNode::Ctor(double value)
{
    text = String::Empty();
    SetDouble(value);
}

void JsonTextNode::Ctor(bool value)
{
    text = String::Empty();
    SetBool(value);
}

void JsonTextNode::SetText(Ref<String> value)
{
    text = value.IsNull() ? String::Empty() : value;
}

// ---- JsonPendingNode ----

void JsonPendingNode::Ctor(Ref<JsonValueNode> parentNode, Ref<String> keyText)
{
    parent = parentNode;
    key = keyText;
}

// Hands the built node to the parent, which may pass it further up. On an empty root map,
// GetChild("a"), then GetChild("b"), then SetInt(5) gives the second placeholder a text node "5".
// Its Attach calls Insert("b", ...) on the first, which wraps the text in a new map and attaches
// that to the root under "a", leaving a map in a map.
void JsonPendingNode::Attach(Ref<JsonValueNode> node)
{
    if (parent.IsNull())
        zembla::RaiseInvalidOperationException(kJsonErrSpentPlaceholder);
    Ref<JsonValueNode> owner = parent;
    if (key.IsNull())
        owner->Append(node);
    else
        owner->Insert(key, node);
    // Cleared last: if the owner raises because it is itself spent, this placeholder keeps its
    // parent.
    parent = nullptr;
}

Ref<String> JsonPendingNode::ToString()
{
    return String::Empty();
}
Ref<String> JsonPendingNode::ToIndentedText(Ref<String>)
{
    return String::Empty();
}

bool JsonPendingNode::Equals(Ref<zembla::Object> other)
{
    return other.IsNull() || other.AsObject() == this;
}

Ref<JsonValueNode> JsonPendingNode::GetAt(int32_t)
{
    return zembla::New<JsonPendingNode>(Ref<JsonValueNode>(this), Ref<String>());
}

// The index is dropped: the new list holds just this node, at position 0.
void JsonPendingNode::SetAt(int32_t, Ref<JsonValueNode> node)
{
    Ref<JsonListNode> list = zembla::New<JsonListNode>();
    list->Append(node);
    Attach(list);
}

Ref<JsonValueNode> JsonPendingNode::GetChild(Ref<String> childKey)
{
    return zembla::New<JsonPendingNode>(Ref<JsonValueNode>(this), childKey);
}

void JsonPendingNode::SetChild(Ref<String> childKey, Ref<JsonValueNode> node)
{
    Insert(childKey, node);
}

void JsonPendingNode::Insert(Ref<String> childKey, Ref<JsonValueNode> node)
{
    Ref<JsonMapNode> map = zembla::New<JsonMapNode>();
    map->Insert(childKey, node);
    Attach(map);
}

// Needed beside Insert: the inherited Append would go through Insert and build a map with the node
// under a random key, not a list.
void JsonPendingNode::Append(Ref<JsonValueNode> node)
{
    Ref<JsonListNode> list = zembla::New<JsonListNode>();
    list->Append(node);
    Attach(list);
}

// Reading a number is also a write: it stores a zero in the parent and spends this placeholder, so
// a second GetInt on the same one raises. GetText is not overridden and leaves the tree as it was.
int32_t JsonPendingNode::GetInt()
{
    Attach(zembla::New<JsonTextNode>(int32_t{0}));
    return 0;
}

void JsonPendingNode::SetInt(int32_t value)
{
    Attach(zembla::New<JsonTextNode>(value));
}

float JsonPendingNode::GetFloat()
{
    Attach(zembla::New<JsonTextNode>(0.0f));
    return 0.0f;
}

void JsonPendingNode::SetFloat(float value)
{
    Attach(zembla::New<JsonTextNode>(value));
}

double JsonPendingNode::GetDouble()
{
    Attach(zembla::New<JsonTextNode>(0.0));
    return 0.0;
}

void JsonPendingNode::SetDouble(double value)
{
    Attach(zembla::New<JsonTextNode>(value));
}

bool JsonPendingNode::GetBool()
{
    Attach(zembla::New<JsonTextNode>(false));
    return false;
}

void JsonPendingNode::SetBool(bool value)
{
    Attach(zembla::New<JsonTextNode>(value));
}

// Asking is enough to create the empty list in the parent. The caller gets the same node that was
// attached, so later additions appear in the tree.
Ref<JsonListNode> JsonPendingNode::AsList()
{
    Ref<JsonListNode> list = zembla::New<JsonListNode>();
    Attach(list);
    return list;
}

Ref<JsonMapNode> JsonPendingNode::AsMap()
{
    Ref<JsonMapNode> map = zembla::New<JsonMapNode>();
    Attach(map);
    return map;
}

// ---- metadata ----

namespace
{
constexpr uint32_t kPublicVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
constexpr uint32_t kPublicStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
} // namespace

// Describes only part of the virtual methods; the setters, for example, are not listed.
void ZemblaDescribe(zembla::ClassBuilder<JsonValueNode>& c)
{
    c.Name("", "JsonValueNode").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&JsonValueNode::GetChild>("GetChild", kPublicVirtual);
    c.Method<&JsonValueNode::GetAt>("GetAt", kPublicVirtual);
    c.Method<&JsonValueNode::GetText>("GetText", kPublicVirtual);
    c.Method<&JsonValueNode::ChildCount>("ChildCount", kPublicVirtual);
    c.Method<&JsonValueNode::op_Equality>("op_Equality", kPublicStatic | zembla::kMethodAttrSpecialName);
    c.Method<&JsonValueNode::op_Inequality>("op_Inequality", kPublicStatic | zembla::kMethodAttrSpecialName);
    c.Method<&JsonValueNode::MakeText>("MakeText", kPublicStatic);
    c.Method<&JsonValueNode::TextOrNull>("TextOrNull", kPublicStatic);
}
ZEMBLA_REGISTER(JsonValueNode);

void ZemblaDescribe(zembla::ClassBuilder<JsonTextNode>& c)
{
    c.Name("", "JsonTextNode").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, JsonTextNode, text, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(JsonTextNode);

void ZemblaDescribe(zembla::ClassBuilder<JsonPendingNode>& c)
{
    c.Name("", "JsonPendingNode").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, JsonPendingNode, parent, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, JsonPendingNode, key, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(JsonPendingNode);
} // namespace app_scripts
