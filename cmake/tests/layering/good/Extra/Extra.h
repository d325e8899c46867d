#pragma once

#include "Base/Base.h"
