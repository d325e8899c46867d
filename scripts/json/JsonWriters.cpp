// The compact and the indented JSON text of the node kinds.

#include "scripts/json/JsonNode.h"
#include "scripts/json/JsonTree.h"

namespace app_scripts
{
using zembla::Ref;
using zembla::String;

namespace
{
// Writers recurse per container; a tree deeper than the limit (or one that
// holds itself) stops with an error instead of exhausting the stack.
thread_local int32_t t_WriteDepth = 0;

// Counts the containers this thread is writing right now. Each list or map branch holds one guard
// for as long as its children are being written, so the count falls again on a normal return and
// on an exception alike.
class WriteDepthGuard
{
public:
    WriteDepthGuard()
    {
        if (++t_WriteDepth > kJsonMaxDepth)
        {
            // A constructor that throws never gets its destructor run, so the increment is undone
            // here before raising. Without it each refused write would leave the thread's count
            // one too high.
            --t_WriteDepth;
            RaiseJsonError(kJsonErrTooDeep);
        }
    }
    ~WriteDepthGuard() { --t_WriteDepth; }
    WriteDepthGuard(const WriteDepthGuard&) = delete;
    WriteDepthGuard& operator=(const WriteDepthGuard&) = delete;
};

void AppendCompact(std::u16string& out, JsonValueNode* node);

// Writes whatever is neither list nor map. Null is tested first because the last branch calls
// through the node. A pending node adds nothing to the text.
void AppendScalar(std::u16string& out, JsonValueNode* node)
{
    if (node == nullptr)
        out += kJsonBaseNodeText;
    else if (auto* text = JsonNodeAs<JsonTextNode>(node))
    {
        out += kJsonQuote;
        AppendJsonEscaped(out, text->text->View());
        out += kJsonQuote;
    }
    else if (JsonNodeAs<JsonPendingNode>(node) == nullptr)
        out += node->ToString()->View();
}

void AppendCompact(std::u16string& out, JsonValueNode* node)
{
    if (auto* list = JsonNodeAs<JsonListNode>(node))
    {
        WriteDepthGuard depth;
        const size_t start = out.size();
        out += kJsonListOpen;
        Ref<JsonListNode::ItemList> items = list->items;
        for (int32_t i = 0; i < items->get_Count(); ++i)
        {
            // The separator depends on how much this container has written, not on the index.
            // Measuring from start keeps the text of parents and earlier siblings out of the sum:
            // with start at 10, a size of 12 gives 2 and no separator, a size of 13 gives 3 and
            // one is written.
            if (out.size() - start > 2)
                out += kJsonSeparator;
            AppendCompact(out, items->get_Item(i).Get());
        }
        out += kJsonListClose;
    }
    else if (auto* map = JsonNodeAs<JsonMapNode>(node))
    {
        WriteDepthGuard depth;
        const size_t start = out.size();
        out += kJsonMapOpen;
        Ref<JsonMapNode::EntryMap> entries = map->entries;
        for (int32_t i = 0; i < entries->get_Count(); ++i)
        {
            if (out.size() - start > 2)
                out += kJsonSeparator;
            out += kJsonQuote;
            // Keys go through the same escaping as texts. kJsonKeyEnd has to bring the closing
            // quote, since nothing else here writes one.
            AppendJsonEscaped(out, entries->KeyAt(i)->View());
            out += kJsonKeyEnd;
            AppendCompact(out, entries->ValueAt(i).Get());
        }
        out += kJsonMapClose;
    }
    else
        AppendScalar(out, node);
}

// The caller has already placed the start of the node, so prefix is not written before the opening
// bracket. It indents the closing line, and children get prefix plus one kJsonIndent.
void AppendIndented(std::u16string& out, JsonValueNode* node, const std::u16string& prefix)
{
    if (auto* list = JsonNodeAs<JsonListNode>(node))
    {
        WriteDepthGuard depth;
        const std::u16string inner = prefix + std::u16string(kJsonIndent);
        const size_t start = out.size();
        out += kJsonListOpen;
        Ref<JsonListNode::ItemList> items = list->items;
        for (int32_t i = 0; i < items->get_Count(); ++i)
        {
            if (out.size() - start > 3)
                out += kJsonSeparator;
            out += kJsonNewline;
            out += inner;
            AppendIndented(out, items->get_Item(i).Get(), inner);
        }
        // Written for an empty container too, so its brackets stand on two lines.
        out += kJsonNewline;
        out += prefix;
        // The list shares its opening constant with the compact form and has its own closing one;
        // for the map it is the other way round. A change to kJsonListOpen or kJsonMapClose
        // therefore alters both forms.
        out += kJsonListCloseIndented;
    }
    else if (auto* map = JsonNodeAs<JsonMapNode>(node))
    {
        WriteDepthGuard depth;
        const std::u16string inner = prefix + std::u16string(kJsonIndent);
        const size_t start = out.size();
        out += kJsonMapOpenIndented;
        Ref<JsonMapNode::EntryMap> entries = map->entries;
        for (int32_t i = 0; i < entries->get_Count(); ++i)
        {
            if (out.size() - start > 3)
                out += kJsonSeparator;
            out += kJsonNewline;
            out += inner;
            out += kJsonQuote;
            AppendJsonEscaped(out, entries->KeyAt(i)->View());
            out += kJsonKeyEndIndented;
            AppendIndented(out, entries->ValueAt(i).Get(), inner);
        }
        out += kJsonNewline;
        out += prefix;
        out += kJsonMapClose;
    }
    else
        AppendScalar(out, node);
}

Ref<String> CompactText(JsonValueNode* node)
{
    std::u16string out;
    AppendCompact(out, node);
    return String::FromUtf16(out);
}

Ref<String> IndentedText(JsonValueNode* node, const Ref<String>& prefix)
{
    std::u16string out;
    // A null prefix counts as no indentation.
    AppendIndented(out, node, prefix.IsNull() ? std::u16string() : std::u16string(prefix->View()));
    return String::FromUtf16(out);
}
} // namespace

// Works on single UTF-16 units. Both halves of a surrogate pair take the default branch, so the
// pair is copied unchanged.
void AppendJsonEscaped(std::u16string& out, std::u16string_view text)
{
    for (char16_t c : text)
    {
        switch (c)
        {
        case u'"':
            out += kJsonEscQuote;
            break;
        case u'\\':
            out += kJsonEscBackslash;
            break;
        case u'\b':
            out += kJsonEscBackspace;
            break;
        case u'\t':
            out += kJsonEscTab;
            break;
        case u'\n':
            out += kJsonEscLineFeed;
            break;
        case u'\f':
            out += kJsonEscFormFeed;
            break;
        case u'\r':
            out += kJsonEscReturn;
            break;
        default:
            out += c;
            break;
        }
    }
}

Ref<String> JsonTree::JsonEscape(Ref<String> text)
{
    std::u16string out;
    if (text)
        AppendJsonEscaped(out, text->View());
    return String::FromUtf16(out);
}

Ref<String> JsonListNode::ToString()
{
    return CompactText(this);
}
Ref<String> JsonMapNode::ToString()
{
    return CompactText(this);
}
// Gives the quoted, escaped form. AppendScalar needs its own branch for text nodes: its general
// branch calls ToString, which would lead back here without end.
Ref<String> JsonTextNode::ToString()
{
    return CompactText(this);
}
Ref<String> JsonListNode::ToIndentedText(Ref<String> prefix)
{
    return IndentedText(this, prefix);
}
Ref<String> JsonMapNode::ToIndentedText(Ref<String> prefix)
{
    return IndentedText(this, prefix);
}
} // namespace app_scripts
