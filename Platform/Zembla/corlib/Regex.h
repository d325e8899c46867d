#pragma once

// System.Text.RegularExpressions.Regex, as far as the engine uses it: the
// static replace of every match, over the C library's extended regular
// expressions (the common subset: classes, groups, alternation, quantifiers).

#include "Platform/Zembla/corlib/String.h"

namespace zembla
{
class Regex final : public Object
{
    ZEMBLA_CLASS(Regex, Object)
public:
    // Every match of the pattern in the input replaced by the replacement
    // text as it is. A null argument raises ArgumentNullException, a
    // pattern that does not parse ArgumentException.
    static Ref<String> Replace(Ref<String> input, Ref<String> pattern, Ref<String> replacement);
};
} // namespace zembla
