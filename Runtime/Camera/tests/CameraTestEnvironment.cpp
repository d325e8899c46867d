// The cameras need the object model (class registry, instance IDs, messages).
#include "Testing/ObjectModelTestEnvironment.h"

namespace
{
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
