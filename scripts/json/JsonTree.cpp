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
    TreeBuilder() : m_Stack(zembla::New<zembla::Stack>()) {}

    void Open(bool map, std::u16string_view trimmedKey)
    {
        Ref<JsonValueNode> container;
        if (map)
            container = zembla::New<JsonMapNode>();
        else
            container = zembla::New<JsonListNode>();
        m_Stack->Push(container);
        if (m_Current)
            StoreValue(container, trimmedKey);
        m_Current = container;
    }

    void Close(std::u16string_view token, std::u16string_view trimmedKey)
    {
        if (m_Stack->get_Count() == 0)
            RaiseJsonError(kJsonErrUnbalancedClose);
        m_Stack->Pop();
        if (!token.empty())
            StoreValue(MakeText(token), trimmedKey);
        if (m_Stack->get_Count() > 0)
            m_Current = Ref<JsonValueNode>::FromObjectUnchecked(m_Stack->Peek().AsObject());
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
        if (auto* list = dynamic_cast<JsonListNode*>(m_Current.Get()))
            list->Append(value);
        else if (!key.empty())
            m_Current->Insert(String::FromUtf16(key), value); // no container yet: null reference
    }

    Ref<zembla::Stack> m_Stack;
    Ref<JsonValueNode> m_Current;
};
} // namespace

Ref<JsonValueNode> JsonTree::Parse(Ref<String> text) { return JsonTreeParser(text); }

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
    c.Name("", "JsonTree").Image("AppScripts").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract |
                                                     zembla::kTypeAttrSealed);
    c.Method<&JsonTree::Parse>("Parse", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    c.Method<&JsonTree::JsonEscape>("JsonEscape", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(JsonTree);
} // namespace app_scripts
