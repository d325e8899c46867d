#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/tests/TestClasses.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

// The expected layouts are offsetof of the polymorphic test classes, taken
// inside the test macros' arguments, where a pragma within the expression
// (ZEMBLA_FIELD_OFFSET) does not reach under every compiler: this file
// quiets the offsetof warning as a whole.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using namespace zembla;

namespace
{
// Never described: the runtime could not make either of them correctly.
class UndeclaredInterface final : public Object, public IDisposable
{
public:
    void Dispose() override {}
    int32_t value;
};

class InitializedField final : public Object
{
public:
    int32_t value;
    int32_t counter = 5;
};
} // namespace

TEST(ClassDescription, ConstructorWordsTheRuntimeWouldNotWriteAreFound)
{
    Class blank;
    EXPECT_EQ(UnreproducedConstructorWords<UndeclaredInterface>(&blank), (std::vector<int32_t>{16}));
    EXPECT_EQ(UnreproducedConstructorWords<InitializedField>(&blank), (std::vector<int32_t>{16}));
    // Circle declares its interface: nothing is missing.
    EXPECT_TRUE(UnreproducedConstructorWords<zembla_test::Circle>(ClassOf<zembla_test::Circle>()).empty());
}

#if defined(ZEMBLA_CHECK_FIELDS)
namespace
{
using zembla_test::Tagged;

// Declares `declared` and `tagged` (whose reference Tagged declares), not `hidden`.
class UndeclaredReference final : public zembla_test::EngineObject
{
    ZEMBLA_CLASS(UndeclaredReference, zembla_test::EngineObject)
public:
    Ref<String> declared;
    Ref<Object> hidden;
    Tagged tagged;
};

void ZemblaDescribe(ClassBuilder<UndeclaredReference>& c)
{
    c.Name("AppScripts", "UndeclaredReference").Image("AppScripts");
    ZEMBLA_FIELD(c, UndeclaredReference, declared, kFieldAttrPublic);
    ZEMBLA_FIELD(c, UndeclaredReference, tagged, kFieldAttrPublic);
}

// A value type that declares its count and not its reference.
struct UndeclaredValueReference
{
    int32_t count;
    Ref<String> text;
    ZEMBLA_VALUE_TYPE(UndeclaredValueReference)
};
// Never described: the empty definition only answers the friend declaration.
[[maybe_unused]] void ZemblaDescribe(ClassBuilder<UndeclaredValueReference>&) {}

// Describes the declared fields of T into a record of its own, as ClassOf
// would without registering it (registration stops at the check).
template <class T> Class* BuildRecord(Class& record)
{
    record.parent = ClassOf<typename T::ZemblaParent>();
    ClassBuilder<T> builder(&record);
    ZemblaDescribe(builder);
    return &record;
}

void PrintRuntimeError(const char* message)
{
    std::fprintf(stderr, "%s\n", message);
}
} // namespace

TEST(ClassDescription, EveryReferenceMemberIsFound)
{
    // Inherited, direct and inside a value-type member, in the object layout.
    using zembla_test::Circle;
    EXPECT_EQ(ReferenceMemberOffsets<Circle>(),
              (std::vector<int32_t>{static_cast<int32_t>(offsetof(Circle, label)),
                                    static_cast<int32_t>(offsetof(Circle, samples)),
                                    static_cast<int32_t>(offsetof(Circle, names)),
                                    static_cast<int32_t>(offsetof(Circle, tagged) + offsetof(Tagged, tag))}));
    EXPECT_EQ(ReferenceMemberOffsets<Tagged>(),
              (std::vector<int32_t>{kObjectHeaderSize + static_cast<int32_t>(offsetof(Tagged, tag))}));
    EXPECT_TRUE(ReferenceMemberOffsets<zembla_test::Vector3>().empty());
}

TEST(ClassDescription, UndeclaredReferencesAreFound)
{
    EXPECT_TRUE(UndeclaredReferenceOffsets(ClassOf<zembla_test::Circle>(),
                                           ReferenceMemberOffsets<zembla_test::Circle>())
                    .empty());
    EXPECT_TRUE(UndeclaredReferenceOffsets(ClassOf<Tagged>(), ReferenceMemberOffsets<Tagged>()).empty());

    Class record;
    EXPECT_EQ(UndeclaredReferenceOffsets(BuildRecord<UndeclaredReference>(record),
                                         ReferenceMemberOffsets<UndeclaredReference>()),
              (std::vector<int32_t>{static_cast<int32_t>(offsetof(UndeclaredReference, hidden))}));
    for (Field* field : record.fields)
        delete field;
    // Nothing declared at all: every reference is reported.
    Class bareValue;
    bareValue.isValueType = true;
    EXPECT_EQ(UndeclaredReferenceOffsets(&bareValue, ReferenceMemberOffsets<UndeclaredValueReference>()),
              (std::vector<int32_t>{kObjectHeaderSize +
                                    static_cast<int32_t>(offsetof(UndeclaredValueReference, text))}));
}

TEST(ClassDescriptionDeathTest, DescribingAClassWithAnUndeclaredReferenceStops)
{
    EXPECT_DEATH(
        {
            zembla_set_error_handler(&PrintRuntimeError);
            ClassOf<UndeclaredReference>();
        },
        "AppScripts.UndeclaredReference: the reference at offset 40 is not a declared field");
}
#endif

// Describes every class this program announces, each checked as it is described.
TEST(ClassDescription, EveryAnnouncedClassDescribes)
{
    EXPECT_FALSE(RegisteredClasses().empty());
    EXPECT_EQ(zembla::testing::TakeRuntimeErrors(), "");
}
