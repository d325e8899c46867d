#pragma once

#include "Middle/Middle.h"
#include "../Base/Base.h"
