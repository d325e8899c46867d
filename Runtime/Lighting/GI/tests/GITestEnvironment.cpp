// The GI textures need the object model (class registry, instance IDs).
#include "Testing/ObjectModelTestEnvironment.h"

namespace
{
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
