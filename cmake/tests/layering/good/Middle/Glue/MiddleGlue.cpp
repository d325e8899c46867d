// A glue unit beside the core's pair, with a header of its library's other folder.
#include "Base/Glue/BaseGlue.h"
#include "Middle/Middle.h"

int MiddleGlueValue()
{
    return BaseGlueValue();
}
