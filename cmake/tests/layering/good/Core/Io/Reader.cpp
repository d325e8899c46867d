#include "Core/Io/Reader.h"
