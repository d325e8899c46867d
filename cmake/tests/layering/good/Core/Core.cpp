#include "Core/Core.h"
#include "Local.h"
// #include "Top/Top.h" is only a comment
#include "GeneratedParser.tab.hpp"
#include <vector>
#include <Local.h>

int CoreValue()
{
    return BaseValue();
}
