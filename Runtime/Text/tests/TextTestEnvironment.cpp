// The font objects need the object model; the Font class's start-up starts FreeType.
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
