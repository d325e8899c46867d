#pragma once

// The class library's composite formatting: a format text whose placeholders
// "{index}" are replaced by the text of the argument at that index ("{{" and
// "}}" stand for braces). Arguments format through their ToString; boxed
// numbers give their shortest round-trip decimal text, floats "NaN",
// "Infinity" and "-Infinity" where they are not finite. A malformed
// placeholder or an index outside the arguments raises System.FormatException.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Exception.h"
#include "Platform/Zembla/corlib/String.h"

#include <string>

namespace zembla
{
class FormatException : public SystemException
{
    ZEMBLA_CLASS(FormatException, SystemException)
public:
    void Ctor();
    void Ctor(Ref<String> message);
};

Ref<String> FormatComposite(Ref<String> format, Ref<Array<Ref<Object>>> arguments);

// The decimal text of a number as a boxed number's ToString gives it.
std::string FormatNumberText(float value);
std::string FormatNumberText(double value);
std::string FormatNumberText(int64_t value);
std::string FormatNumberText(uint64_t value);
} // namespace zembla
