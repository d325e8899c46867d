/*
 * Turns markup text into a tree of MarkupNode tables and looks values up in it by path. Parse goes
 * over the text once, character by character, with its state in a ScanState: flags say what the
 * scan is inside of, and a stack holds the parents of the current node. A node keeps its text and
 * name under fixed keys, its attributes under prefixed keys, and its children in one
 * MarkupNodeList per tag name. GetNodeList, GetNode and GetValue share Walk, which follows names
 * and list indexes in turn, and differ only in the type they accept at the end.
 */
#include "scripts/markup/MarkupTreeReader.h"

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/CompositeFormat.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "Platform/Zembla/corlib/Stack.h"
#include "managed/OrvexEngine/Component.h"

#include <string>
#include <vector>

namespace app_scripts
{
using zembla::Ref;
using zembla::String;

namespace
{
Ref<String> Text(std::u16string_view text)
{
    return String::FromUtf16(text);
}

// BoxValue reports a failed allocation as null, which is turned into the managed exception here.
Ref<zembla::Object> BoxedTrue()
{
    const bool value = true;
    zembla::Object* box = zembla::BoxValue(zembla::ClassOf<bool>(), &value);
    if (box == nullptr)
        zembla::RaiseOutOfMemoryException();
    return Ref<zembla::Object>(box);
}

// The tag and attribute state of one scan.
struct ScanState
{
    // The open ancestors of current, innermost on top; empty while current is the root.
    Ref<zembla::Stack> stack;
    Ref<MarkupNode> current;
    // Characters gathered since the last tag name ended, not yet stored in a node.
    std::u16string text;
    // For a closing tag this includes the leading slash, by which EndTagName tells the two kinds
    // apart.
    std::u16string tagName;
    std::u16string attributeName;
    std::u16string attributeValue;
    bool inTag = false;
    bool collectingTagName = false;
    bool collectingValue = false;
    // Set once a quote opens the value. It lets the value hold spaces and tag characters, and
    // tells an empty quoted value from none.
    bool quotedValue = false;
    bool inInstruction = false;
    bool inDeclaration = false;
    bool inComment = false;
    bool inRawSection = false;

    // Adds to the node's text instead of replacing it, so text on both sides of a child is joined:
    // in <a>x<b/>y</a>, "x" is stored when b opens and "y" when a closes, leaving "xy". The root
    // has no text entry at first, hence the null case.
    void AppendText()
    {
        if (text.empty())
            return;
        Ref<zembla::Object> old = current->get_Item(Text(kMarkupTextKey));
        std::u16string joined =
            old ? std::u16string(static_cast<String*>(old.AsObject())->View()) : std::u16string();
        joined += text;
        current->set_Item(Text(kMarkupTextKey), Text(joined));
        text.clear();
    }

    // The unchecked conversion holds because EndTagName is the only place that pushes, and it
    // pushes MarkupNodes.
    void Pop() { current = Ref<MarkupNode>::FromObjectUnchecked(stack->Pop().AsObject()); }

    // Runs once the whole tag name is read. A closing tag returns to the parent; an opening tag
    // makes a node, files it in its parent's list and becomes current, so the attributes that
    // follow land on it.
    void EndTagName(char16_t slash)
    {
        // Text gathered before a closing tag belongs to the element it closes,
        // and to no other: it is emptied here as before an opening tag.
        AppendText();
        if (!tagName.empty() && tagName.front() == slash)
            Pop();
        else
        {
            Ref<MarkupNode> node = zembla::New<MarkupNode>();
            // The text entry exists from the start, so an element without text reads as an empty
            // string and not as missing.
            node->set_Item(Text(kMarkupTextKey), String::Empty());
            node->set_Item(Text(kMarkupNameKey), Text(tagName));
            // A tag named as one of the node's own entries (its text, its name,
            // or an attribute already read) finds no list there: the element is
            // read, and kept under no key, so the entry stays what it is.
            const bool ownEntry = tagName == kMarkupTextKey || tagName == kMarkupNameKey;
            Ref<String> listKey = Text(tagName);
            Ref<zembla::Object> list = ownEntry ? Ref<zembla::Object>() : current->get_Item(listKey);
            // The first child of a name creates the list and later ones join it: after
            // <r><a/><a/></r>, the entry "a" of r is a list of two. A single child is in a list as
            // well.
            if (!ownEntry && list.IsNull())
            {
                list = zembla::New<MarkupNodeList>();
                current->set_Item(listKey, list);
            }
            // The entry found may be an attribute's string or boolean, so its class is checked
            // before the cast.
            if (!list.IsNull() &&
                zembla::ObjectClassIsA(list->GetManagedClass(), zembla::ClassOf<MarkupNodeList>(), false))
                static_cast<MarkupNodeList*>(list.AsObject())->Add(node);
            // Pushed even when the node was filed nowhere, so that its closing tag still leads
            // back to this parent.
            stack->Push(current);
            current = node;
        }
        tagName.clear();
    }

    // A pending attribute without a value is the boolean true.
    void StoreAttribute()
    {
        // This runs at each space outside quotes and at the end of the tag, often with nothing
        // pending; an empty name then stores nothing.
        if (!attributeName.empty())
        {
            // With name a: "a" alone stores true, while a= and a="" both store an empty string,
            // the first because collectingValue is set, the second because of quotedValue.
            Ref<zembla::Object> value = attributeValue.empty() && !quotedValue && !collectingValue
                                            ? BoxedTrue()
                                            : Ref<zembla::Object>(Text(attributeValue));
            current->set_Item(Text(std::u16string(kMarkupAttributePrefix) + attributeName), value);
        }
        attributeName.clear();
        attributeValue.clear();
        collectingValue = false;
        quotedValue = false;
    }
};

// Needs at to be no greater than the length, or substr throws. A marker longer than what is left
// simply does not match.
bool StartsWithAt(std::u16string_view text, size_t at, std::u16string_view marker)
{
    return text.substr(at).starts_with(marker);
}
} // namespace

// Parse compares against these fields and not the constants, so this has to run before it.
void MarkupTreeReader::Ctor()
{
    lessThan = kLessThan[0];
    greaterThan = kGreaterThan[0];
    space = kSpace[0];
    quote = kQuote[0];
    slash = kSlash[0];
    question = kQuestion[0];
    equals = kEquals[0];
    exclamation = kExclamation[0];
    dash = kDash[0];
    closeBracket = kCloseBracket[0];
}

// One character among the attributes of an opened tag (i moves past a
// closing "/>").
static void ScanAttributeCharacter(const MarkupTreeReader& reader, ScanState& state, char16_t c, char16_t d,
                                   size_t& i)
{
    const char16_t quote = reader.quote;
    const char16_t greaterThan = reader.greaterThan;
    const char16_t slash = reader.slash;
    const char16_t space = reader.space;
    const char16_t equals = reader.equals;
    // Comes first so that inside quotes everything but the quote is plain value: in a="x > y" the
    // > does not end the tag.
    if (state.collectingValue && state.quotedValue)
    {
        if (c == quote)
            state.StoreAttribute();
        else
            state.attributeValue += c;
        return;
    }
    if (c == greaterThan)
    {
        state.StoreAttribute();
        state.inTag = false;
    }
    else if (c == slash && d == greaterThan)
    {
        // The attribute is stored before Pop, since it goes to current, which Pop changes to the
        // parent.
        state.StoreAttribute();
        state.Pop();
        state.inTag = false;
        // Without this step the > would be read next, outside the tag, and become text of the
        // parent.
        ++i;
    }
    else if (c == space)
        state.StoreAttribute();
    else if (state.collectingValue)
    {
        // A quote opens a quoted value only as its first character; further in, it is part of an
        // unquoted value.
        if (c == quote && state.attributeValue.empty())
            state.quotedValue = true;
        else
            state.attributeValue += c;
    }
    else if (c == equals)
        state.collectingValue = true;
    else
        state.attributeName += c;
}

// Each character is handled by the first state that claims it, so the order of the tests matters:
// instructions, declarations and comments swallow their content before tags are looked for, and a
// raw section comes before the test for <. Branches that consume a longer marker move i
// themselves, and the loop adds the last step.
Ref<MarkupNode> MarkupTreeReader::Parse(Ref<String> source)
{
    if (source.IsNull())
        zembla::RaiseNullReferenceException();
    Ref<MarkupNode> root = zembla::New<MarkupNode>();
    ScanState state;
    state.stack = zembla::New<zembla::Stack>();
    state.current = root;
    const std::u16string_view view = source->View();
    const size_t n = view.size();
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t c = view[i];
        // Neighbours beyond either end read as zero, so the tests below need no bounds checks of
        // their own.
        const char16_t d = i + 1 < n ? view[i + 1] : u'\0';
        const char16_t e = i + 2 < n ? view[i + 2] : u'\0';
        const char16_t p = i > 0 ? view[i - 1] : u'\0';

        if (state.inInstruction)
        {
            if (c == question && d == greaterThan)
            {
                state.inInstruction = false;
                ++i;
            }
            continue;
        }
        if (state.inDeclaration)
        {
            // Looks one character ahead: the declaration ends on the character before the >, and
            // the > is skipped with it.
            if (d == greaterThan)
            {
                state.inDeclaration = false;
                ++i;
            }
            continue;
        }
        if (state.inComment)
        {
            // The end takes three characters, the first of them already passed, so p looks back
            // while c and d look on.
            if (p == dash && c == dash && d == greaterThan)
            {
                state.inComment = false;
                ++i;
            }
            continue;
        }
        // Inside a tag or a raw section these markers are ordinary characters. If none of the
        // three matches, the < goes on to open a tag below.
        if (!state.inTag && !state.inRawSection && c == lessThan && d == exclamation)
        {
            if (StartsWithAt(view, i, kRawSectionMarker))
            {
                state.inRawSection = true;
                // One less than the marker's length, as the loop's own ++i covers the last
                // character.
                i += kRawSectionMarker.size() - 1;
                continue;
            }
            if (StartsWithAt(view, i, kDeclarationMarker))
            {
                state.inDeclaration = true;
                i += kDeclarationMarker.size() - 1;
                continue;
            }
            if (StartsWithAt(view, i, kCommentMarker))
            {
                state.inComment = true;
                i += kCommentMarker.size() - 1;
                continue;
            }
        }
        if (state.inRawSection)
        {
            // Until the closing three characters, everything is taken as text, a < included.
            if (c == closeBracket && d == closeBracket && e == greaterThan)
            {
                state.inRawSection = false;
                i += 2;
            }
            else
                state.text += c;
            continue;
        }
        if (!state.inTag)
        {
            if (c != lessThan)
                state.text += c;
            else if (d == question)
            {
                state.inInstruction = true;
                ++i;
            }
            else
            {
                // The gathered text is left alone here; EndTagName stores it once the tag's name
                // is complete.
                state.inTag = true;
                state.collectingTagName = true;
            }
            continue;
        }
        if (state.collectingTagName)
        {
            if (c == space || c == greaterThan)
            {
                state.collectingTagName = false;
                // After a space the attributes are still to come; after > the tag is done. A
                // closing tag with a space before its > also goes through the attribute state,
                // where the > finds nothing pending and just ends the tag.
                state.inTag = c == space;
                state.EndTagName(slash);
            }
            else if (c == slash && d == greaterThan && !state.tagName.empty())
            {
                // A name followed directly by "/>" is an empty element too.
                state.collectingTagName = false;
                // EndTagName makes the new node current, and Pop goes straight back to its parent.
                // The test for a name keeps </> out of here: its slash starts the name, and the >
                // then closes the current element.
                state.EndTagName(slash);
                state.Pop();
                state.inTag = false;
                ++i;
            }
            else
                state.tagName += c;
            continue;
        }
        // Attributes of an opened tag.
        ScanAttributeCharacter(*this, state, c, d, i);
    }
    // Drops text outside the elements: in x<a>y</a>z, "x" was stored in the root and is cleared
    // here, while "z" was never stored, as no tag follows it.
    root->set_Item(Text(kMarkupTextKey), String::Empty());
    return root;
}

// Follows a path whose parts are in turn a child's name and an index into its list, starting from
// this node. An empty path gives the node itself. When a step finds nothing fitting, a line is
// printed and the last object reached is returned, not null.
Ref<zembla::Object> MarkupNode::Walk(Ref<String> path)
{
    if (path.IsNull())
        zembla::RaiseNullReferenceException();
    std::vector<std::u16string> parts;
    if (path->Length() > 0)
    {
        std::u16string part;
        // Separators are not merged: two in a row give an empty part, which keeps its place in the
        // alternation of names and indexes.
        for (char16_t c : path->View())
        {
            if (c == kMarkupPathSeparator[0])
            {
                parts.push_back(part);
                part.clear();
            }
            else
                part += c;
        }
        parts.push_back(part);
    }

    Ref<zembla::Object> reached(this);
    std::u16string walked;
    // The printed line holds the whole path and the part of it that was walked.
    const auto stop = [&]() -> Ref<zembla::Object>
    {
        std::u16string line(kMarkupPathError1);
        line += path->View();
        line += kMarkupPathError2;
        line += walked;
        OrvexEngine::MonoBehaviour::print(Text(line));
        return reached;
    };
    for (size_t k = 0; k < parts.size(); ++k)
    {
        const bool last = k + 1 == parts.size();
        if (k % 2 == 0)
        {
            // Not null here: the first step starts at this, and an index step goes on only with a
            // MarkupNode.
            auto* node = dynamic_cast<MarkupNode*>(reached.AsObject());
            Ref<zembla::Object> entry = node->get_Item(Text(parts[k]));
            // A name that is not last must lead to a list, because an index follows. The last name
            // may lead to anything, such as an attribute's string.
            if (entry.IsNull() || (!last && dynamic_cast<MarkupNodeList*>(entry.AsObject()) == nullptr))
                return stop();
            reached = entry;
        }
        else
        {
            int32_t index = 0;
            // An index that is no number raises an exception, unlike a missing entry, which only
            // stops the walk.
            if (!zembla::TryParseInt32(parts[k], zembla::kNumberStyleInteger, zembla::CurrentNumberFormat(),
                                       index))
                zembla::Raise(zembla::New<zembla::FormatException>());
            Ref<zembla::Object> element = static_cast<MarkupNodeList*>(reached.AsObject())->get_Item(index);
            if (dynamic_cast<MarkupNode*>(element.AsObject()) == nullptr)
                return stop();
            reached = element;
        }
        // Extended only after a step has succeeded, so the part that failed is not in the printed
        // text.
        if (!walked.empty())
            walked += kMarkupPathSeparator;
        walked += parts[k];
    }
    return reached;
}

// Null if the path ends at something else, for instance at an index, which leads to a single node.
Ref<MarkupNodeList> MarkupNode::GetNodeList(Ref<String> path)
{
    return Ref<MarkupNodeList>(dynamic_cast<MarkupNodeList*>(Walk(path).AsObject()));
}

// A path ending in a name gives null, as names lead to lists. If a later name is missing, the walk
// hands back the node before it, and that node is the result here.
Ref<MarkupNode> MarkupNode::GetNode(Ref<String> path)
{
    return Ref<MarkupNode>(dynamic_cast<MarkupNode*>(Walk(path).AsObject()));
}

// An attribute written without a value is a boolean, not a string, so it comes back as null.
Ref<String> MarkupNode::GetValue(Ref<String> path)
{
    return Ref<String>(dynamic_cast<String*>(Walk(path).AsObject()));
}

void ZemblaDescribe(zembla::ClassBuilder<MarkupNodeList>& c)
{
    c.Name("", "MarkupNodeList").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(MarkupNodeList);

// Only the three typed lookups are registered; Walk stays out of the managed class.
void ZemblaDescribe(zembla::ClassBuilder<MarkupNode>& c)
{
    c.Name("", "MarkupNode").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&MarkupNode::GetNodeList>("GetNodeList", zembla::kMethodAttrPublic);
    c.Method<&MarkupNode::GetNode>("GetNode", zembla::kMethodAttrPublic);
    c.Method<&MarkupNode::GetValue>("GetValue", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(MarkupNode);

void ZemblaDescribe(zembla::ClassBuilder<MarkupTreeReader>& c)
{
    c.Name("", "MarkupTreeReader").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, MarkupTreeReader, lessThan, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, MarkupTreeReader, greaterThan, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, MarkupTreeReader, space, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, MarkupTreeReader, quote, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, MarkupTreeReader, slash, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, MarkupTreeReader, question, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, MarkupTreeReader, equals, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, MarkupTreeReader, exclamation, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, MarkupTreeReader, dash, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, MarkupTreeReader, closeBracket, zembla::kFieldAttrPrivate);
    // SpecialName and RTSpecialName are the flags that managed metadata carries on constructors,
    // next to the reserved name .ctor.
    c.Method<&MarkupTreeReader::Ctor>(".ctor", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName |
                                                   zembla::kMethodAttrRTSpecialName);
    c.Method<&MarkupTreeReader::Parse>("Parse", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(MarkupTreeReader);
} // namespace app_scripts
