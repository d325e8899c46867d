#include "Middle/Middle.h"
#include "Core/Core.h"
