#include "Testing/World/World.h"
