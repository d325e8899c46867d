// The texture objects need the object model (class registry, instance IDs).
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
