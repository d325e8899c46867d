#include "Platform/Zembla/corlib/Corlib.h"

#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/Exception.h"
#include "Platform/Zembla/corlib/Interfaces.h"
#include "Platform/Zembla/corlib/List.h"

namespace zembla
{
void RegisterCorlibClasses()
{
    ClassOf<Object>();
    ClassOf<ValueType>();
    ClassOf<Enum>();
    ClassOf<void>();
    ClassOf<bool>();
    ClassOf<char16_t>();
    ClassOf<int8_t>();
    ClassOf<uint8_t>();
    ClassOf<int16_t>();
    ClassOf<uint16_t>();
    ClassOf<int32_t>();
    ClassOf<uint32_t>();
    ClassOf<int64_t>();
    ClassOf<uint64_t>();
    ClassOf<float>();
    ClassOf<double>();
    ClassOf<void*>();
    ClassOf<String>();
    ClassOf<ArrayBase>();
    ClassOf<SystemType>();
    ClassOf<Attribute>();
    ClassOf<Exception>();
    ClassOf<SystemException>();
    ClassOf<NullReferenceException>();
    ClassOf<ArgumentException>();
    ClassOf<IndexOutOfRangeException>();
    ClassOf<InvalidCastException>();
    ClassOf<OutOfMemoryException>();
    ClassOf<SecurityException>();
    ClassOf<IDisposable>();
    ClassOf<IEnumerator>();
    GenericListDefinition();
}
} // namespace zembla
