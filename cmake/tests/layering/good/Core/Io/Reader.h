/*
 * Declares Read and passes Base.h on to its includers.
 */
#pragma once

#include "Base/Base.h"

int Read();
