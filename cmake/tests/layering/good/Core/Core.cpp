#include "Core/Core.h"
#include "Local.h"
// #include "Top/Top.h" is only a comment
#include "GeneratedParser.tab.hpp"

int CoreValue()
{
    return BaseValue();
}
