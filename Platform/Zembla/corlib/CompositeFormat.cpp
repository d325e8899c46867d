/*
 * Builds text from numbers and from composite formats. FormatComposite walks the format one UTF-16
 * unit at a time, copies literal units to the output and hands placeholders to AppendArgument,
 * which asks the argument for its own ToString. The number functions all end in FloatText or
 * IntegerText, which use std::to_chars and so do not depend on the C locale. Bad formats leave as
 * a managed FormatException, whose constructors set its HResult.
 */
#include "Platform/Zembla/corlib/CompositeFormat.h"

#include "Platform/Zembla/ManagedThrow.h"

#include <charconv>
#include <cmath>

namespace zembla
{
namespace
{
constexpr int32_t kFormatExceptionHResult = static_cast<int32_t>(0x80131537);

[[noreturn]] void RaiseFormatException(const char* message)
{
    Ref<FormatException> exception = New<FormatException>(String::FromUtf8(message));
    Raise(exception);
}

template <class F> std::string FloatText(F value)
{
    // std::to_chars spells the non-finite values in lower case, so they are answered before it is
    // called.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    // Without a precision argument this writes the shortest text that reads back to the same F, so
    // the type matters as well as the value.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

template <class I> std::string IntegerText(I value)
{
    // The longest 64-bit results, such as -9223372036854775808, take 20 characters.
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

void AppendArgument(std::u16string& out, Object* argument)
{
    // A null argument adds nothing and is not an error; the same goes for a ToString that returns
    // null.
    if (argument == nullptr)
        return;
    Ref<String> text = argument->ToString();
    if (!text.IsNull())
        out.append(text->View());
}
} // namespace

void FormatException::Ctor()
{
    SystemException::Ctor(String::FromUtf8("Input string was not in a correct format."));
    // Assigned after the base constructor, so this code stands whatever the base stored.
    _HResult = kFormatExceptionHResult;
}

void FormatException::Ctor(Ref<String> message)
{
    SystemException::Ctor(message);
    _HResult = kFormatExceptionHResult;
}

void ZemblaDescribe(ClassBuilder<FormatException>& c)
{
    c.Name("System", "FormatException")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
}
ZEMBLA_REGISTER(FormatException);

std::string FormatNumberText(float value)
{
    return FloatText(value);
}
std::string FormatNumberText(double value)
{
    return FloatText(value);
}
std::string FormatNumberText(int64_t value)
{
    return IntegerText(value);
}
std::string FormatNumberText(uint64_t value)
{
    return IntegerText(value);
}

Ref<String> BoxedNumberText(double value, bool isSingle)
{
    // A single arrives widened and must be narrowed again: 0.1f gives "0.1", but formatted as a
    // double it would give "0.10000000149011612".
    return String::FromUtf8(isSingle ? FloatText(static_cast<float>(value)) : FloatText(value));
}
Ref<String> BoxedNumberText(int64_t value)
{
    return String::FromUtf8(IntegerText(value));
}
Ref<String> BoxedNumberText(uint64_t value)
{
    return String::FromUtf8(IntegerText(value));
}

Ref<String> FormatComposite(Ref<String> format, Ref<Array<Ref<Object>>> arguments)
{
    if (format.IsNull())
        RaiseArgumentException("format");
    const std::u16string_view text = format->View();
    const int32_t argumentCount = arguments.IsNull() ? 0 : arguments->Length();
    std::u16string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t unit = text[i];
        if (unit == u'}')
        {
            // Outside a placeholder a closing brace has to be doubled. "{{0}}" therefore comes out
            // as "{0}" and no argument is read.
            if (i + 1 < text.size() && text[i + 1] == u'}')
            {
                out.push_back(u'}');
                ++i;
                continue;
            }
            RaiseFormatException("Input string was not in a correct format.");
        }
        if (unit != u'{')
        {
            out.push_back(unit);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'{')
        {
            out.push_back(u'{');
            ++i;
            continue;
        }
        int64_t index = 0;
        size_t j = i + 1;
        const size_t digitsStart = j;
        // The bound on index ends the loop long before int64_t could overflow; the next unit or
        // the range check then refuses the number.
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9' && index <= INT32_MAX)
            index = index * 10 + (text[j++] - u'0');
        // Nothing but digits may stand between the braces, so "{}", "{ 0}" and "{0:X}" all raise.
        if (j == digitsStart || j >= text.size() || text[j] != u'}')
            RaiseFormatException("Input string was not in a correct format.");
        // A null array counts as zero arguments, so a placeholder raises here before the array is
        // dereferenced.
        if (index >= argumentCount)
            RaiseFormatException(
                "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        // The argument's text goes straight to the output and is not scanned again, so braces in
        // it stay as they are.
        AppendArgument(out, arguments->Data()[index].AsObject());
        // j is at the closing brace; the loop's own increment steps past it.
        i = j;
    }
    return String::FromUtf16(out);
}
} // namespace zembla
