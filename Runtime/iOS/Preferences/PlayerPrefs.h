#pragma once

// The generated bindings still name this path; the header lives below.
#include "Runtime/Player/Settings/PlayerPrefs.h"
