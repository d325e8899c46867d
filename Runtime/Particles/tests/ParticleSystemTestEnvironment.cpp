// The particle system tests make components on game objects: the object
// model comes up once for the program.
#include "Testing/ObjectModelTestEnvironment.h"

namespace
{
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
} // namespace
