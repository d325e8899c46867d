#include "Core/Core.h"
#include "Testing/Support.h"

// Runs on the shared main; "int main(" in a comment is no main of its own.
