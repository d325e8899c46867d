#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/tests/TestClasses.h"

#include <gtest/gtest.h>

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
