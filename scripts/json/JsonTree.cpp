#include "scripts/json/JsonTree.h"

#include "Platform/Zembla/corlib/Stack.h"
#include "scripts/json/JsonTreeScan.h"

namespace app_scripts
{
using zembla::Ref;
using zembla::String;

namespace
{
// Builds the tree as the scan reports it: a stack of open containers and the
// current one, which receives values.
class TreeBuilder
{
public:
    TreeBuilder()
        : m_Stack(zembla::New<zembla::Stack>()), m_Keys(zembla::Array<Ref<String>>::New(kKeyCacheSize))
    {
    }

    void Open(bool map, std::u16string_view trimmedKey)
    {
        // The writers stop past this depth: a deeper tree is refused here,
        // so that every tree the parser gives can be written.
        if (m_Stack->get_Count() >= kJsonMaxDepth)
            RaiseJsonError(kJsonErrTooDeep);
        Ref<JsonValueNode> container;
        if (map)
            container = zembla::New<JsonMapNode>();
        else
            container = zembla::New<JsonListNode>();
        m_Stack->Push(container);
        if (m_Current)
            StoreValue(container, trimmedKey);
        m_Current = container;
        m_CurrentIsList = !map;
    }

    void Close(std::u16string_view token, std::u16string_view trimmedKey)
    {
        if (m_Stack->get_Count() == 0)
            RaiseJsonError(kJsonErrUnbalancedClose);
        m_Stack->Pop();
        if (!token.empty())
            StoreValue(MakeText(token), trimmedKey);
        if (m_Stack->get_Count() > 0)
        {
            m_Current = Ref<JsonValueNode>::FromObjectUnchecked(m_Stack->Peek().AsObject());
            m_CurrentIsList = JsonNodeAs<JsonListNode>(m_Current.Get()) != nullptr;
        }
    }

    void Store(std::u16string_view token, std::u16string_view key) { StoreValue(MakeText(token), key); }

    Ref<JsonValueNode> Result() const { return m_Current; }

private:
    static Ref<JsonValueNode> MakeText(std::u16string_view token)
    {
        return zembla::New<JsonTextNode>(String::FromUtf16(token));
    }

    void StoreValue(const Ref<JsonValueNode>& value, std::u16string_view key)
    {
        if (m_CurrentIsList)
            m_Current->Append(value);
        else if (!key.empty())
            m_Current->Insert(KeyText(key), value); // no container yet: null reference
    }

    // Replies repeat their keys in every record: equal keys share one
    // (immutable) string, found by a small cache keyed on length and ends.
    static constexpr int32_t kKeyCacheSize = 64;

    Ref<String> KeyText(std::u16string_view key)
    {
        const size_t slot = (key.size() * 31u + key.front() * 7u + key.back()) % kKeyCacheSize;
        Ref<String>& cached = m_Keys->Data()[slot];
        if (cached && cached->View() == key)
            return cached;
        cached = String::FromUtf16(key);
        return cached;
    }

    Ref<zembla::Stack> m_Stack;
    Ref<zembla::Array<Ref<String>>> m_Keys;
    Ref<JsonValueNode> m_Current;
    bool m_CurrentIsList = false;
};
} // namespace

Ref<JsonValueNode> JsonTree::Parse(Ref<String> text)
{
    return JsonTreeParser(text);
}

Ref<JsonValueNode> JsonTree::JsonTreeParser(Ref<String> text)
{
    if (text.IsNull())
        zembla::RaiseNullReferenceException();
    TreeBuilder builder;
    ScanJsonText(text->Chars(), text->Length(), builder);
    return builder.Result();
}

void ZemblaDescribe(zembla::ClassBuilder<JsonTree>& c)
{
    c.Name("", "JsonTree")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
    c.Method<&JsonTree::Parse>("Parse", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    c.Method<&JsonTree::JsonEscape>("JsonEscape", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(JsonTree);
} // namespace app_scripts
