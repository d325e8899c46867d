#include "Top/Top.h"
