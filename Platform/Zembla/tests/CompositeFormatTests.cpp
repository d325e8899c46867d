/*
 * Checks that composite formatting replaces numbered placeholders with the text of boxed arguments
 * and rejects malformed ones. Arguments boxes C++ values into a managed array, Format renders them
 * to UTF-8, and RaisedClass reports the class of a thrown managed exception.
 */
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/CompositeFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace zembla;

namespace
{
template <class... V> Ref<Array<Ref<Object>>> Arguments(const V&... values)
{
    Ref<Array<Ref<Object>>> arguments = Array<Ref<Object>>::New(sizeof...(V));
    // The comma fold runs left to right, so index follows the order of the arguments and
    // placeholder {0} gets the first one.
    int32_t index = 0;
    ((arguments->Data()[index++] = Ref<Object>::FromObjectUnchecked(BoxResult<V>(values))), ...);
    return arguments;
}

std::string Format(const char* format, Ref<Array<Ref<Object>>> arguments)
{
    return FormatComposite(String::FromUtf8(format), arguments)->ToUtf8();
}

std::string RaisedClass(const char* format, Ref<Array<Ref<Object>>> arguments)
{
    try
    {
        Format(format, arguments);
    }
    catch (const ManagedThrow& thrown)
    {
        return ClassFullName(thrown.GetException()->GetManagedClass());
    }
    return "";
}
} // namespace

TEST(CompositeFormat, ReplacesPlaceholdersByTheArgumentsText)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Format("({0}, {1}, {0})", Arguments(1.5f, int32_t{-7})), "(1.5, -7, 1.5)");
    EXPECT_EQ(Format("{0} {1} {2}", Arguments(0.1f, inf, std::numeric_limits<float>::quiet_NaN())),
              "0.1 Infinity NaN");
    // Doubled braces are literal: "{{" gives "{", {0} gives 255, and the closing "}}" gives "}".
    EXPECT_EQ(Format("{{{0}}}", Arguments(uint8_t{255})), "{255}");
    EXPECT_EQ(Format("{0}", Arguments(0.1)), "0.1");
    // The array's one element is left null, and a null argument formats as empty text.
    Ref<Array<Ref<Object>>> withNull = Array<Ref<Object>>::New(1);
    EXPECT_EQ(Format("[{0}]", withNull), "[]");
}

TEST(CompositeFormat, MalformedPlaceholdersRaiseFormatException)
{
    // With one argument, {1} is out of range; the other strings have an unclosed, non-numeric or
    // stray brace.
    for (const char* format : {"{1}", "{", "{a}", "}", "{0"})
        EXPECT_EQ(RaisedClass(format, Arguments(1.0f)), "System.FormatException") << format;
}
