/*
 * Registers the object model's environment with gtest during static initialisation; gtest owns it.
 */
#include "Testing/ObjectModelTestEnvironment.h"

namespace
{
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
}
