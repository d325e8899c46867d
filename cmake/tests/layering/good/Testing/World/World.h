#pragma once

#include "Testing/Support.h"
#include "Top/Top.h"
