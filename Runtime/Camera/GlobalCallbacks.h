#pragma once

// The generated bindings still name this path; the header lives below.
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
