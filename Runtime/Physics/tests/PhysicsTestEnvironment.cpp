#include "Testing/ObjectModelTestEnvironment.h"

// The object model is up for the whole test program; the physics class's
// start-up callback brings the kit up with it.
namespace
{
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
