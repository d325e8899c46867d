// A glue unit beside the lowest library: it stands above the shell it reaches.
#include "Base/Glue/BaseGlue.h"
#include "Base/Base.h"
#include "Top/Top.h"

int BaseGlueValue()
{
    return BaseValue();
}
