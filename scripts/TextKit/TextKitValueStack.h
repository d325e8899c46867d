#pragma once

// TextKitValueStack: the fixed-capacity stack behind nesting rich-text tags
// (sizes, indents, colours, styles). A value record over a given array with a
// default at the bottom: it never grows and never allocates; a push past the
// end is dropped, and a pop keeps returning items[0] once only the default
// (or nothing) is left. Remove gives the value in force after the pop.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Reflection.h"

#include <cstdint>

namespace text_kit
{
zembla::Class* TextKitValueStackDefinition();

template <class T> struct TextKitValueStack
{
    using ZemblaSelf = TextKitValueStack;
    using ZemblaKind = zembla::ValueTypeTag;

    TextKitValueStack() = default;
    explicit TextKitValueStack(zembla::Ref<zembla::Array<T>> storage) : items(storage), index(0) {}

    void Clear() { index = 0; }
    void SetDefault(T value)
    {
        (*items)[0] = value;
        index = 1;
    }
    void Add(T value)
    {
        if (index < items->Length())
        {
            (*items)[index] = value;
            ++index;
        }
    }
    T Remove()
    {
        const int32_t previous = index;
        if (previous <= 1)
        {
            index = 0;
            return (*items)[0];
        }
        index = previous - 1;
        return (*items)[previous - 2];
    }

    zembla::Ref<zembla::Array<T>> items;
    int32_t index = 0;

private:
    friend void ZemblaDescribe(zembla::ClassBuilder<TextKitValueStack>& c)
    {
        c.Name("", "TextKitValueStack`1").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
        c.GenericInstanceOf(TextKitValueStackDefinition(), {zembla::TypeClassOf<T>()});
        ZEMBLA_FIELD(c, TextKitValueStack, items, zembla::kFieldAttrPublic);
        ZEMBLA_FIELD(c, TextKitValueStack, index, zembla::kFieldAttrPublic);
    }
};
} // namespace text_kit
