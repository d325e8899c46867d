#include "Testing/Support.h"
