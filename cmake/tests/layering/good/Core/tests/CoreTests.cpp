#include "Core/Core.h"
#include "Core/Io/Reader.h"
#include "Middle/Middle.h"
#include "Testing/Support.h"
