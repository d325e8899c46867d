/*
 * Requests the class of one core type after another and discards the results, so the calls matter
 * for their effect alone. The list is written by hand and does not cover all of the library:
 * Convert and FormatException, for example, are not in it.
 */
#include "Platform/Zembla/corlib/Corlib.h"

#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/corlib/AppDomain.h"
#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/Exception.h"
#include "Platform/Zembla/corlib/Interfaces.h"
#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/corlib/StackTrace.h"
#include "Platform/Zembla/corlib/StringBuilder.h"

namespace zembla
{
void RegisterCorlibClasses()
{
    // The roots come first, with ValueType ahead of Enum, which derives from it.
    ClassOf<Object>();
    ClassOf<ValueType>();
    ClassOf<Enum>();
    // void has a class like the other primitives, described as System.Void.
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
    ClassOf<MissingMethodException>();
    ClassOf<NotSupportedException>();
    ClassOf<InvalidOperationException>();
    ClassOf<TargetException>();
    ClassOf<TargetInvocationException>();
    // Base types stay ahead of the types built on them here too.
    ClassOf<Delegate>();
    ClassOf<MulticastDelegate>();
    ClassOf<Action>();
    ClassOf<AppDomain>();
    ClassOf<UnhandledExceptionEventArgs>();
    ClassOf<UnhandledExceptionEventHandler>();
    ClassOf<MemberInfo>();
    ClassOf<MethodBase>();
    ClassOf<MethodInfo>();
    ClassOf<ParameterInfo>();
    ClassOf<StackFrame>();
    ClassOf<StackTrace>();
    ClassOf<StringBuilder>();
    ClassOf<Iterator>();
    ClassOf<IDisposable>();
    ClassOf<IEnumerator>();
    // ClassOf needs a complete C++ type as its template argument; this last definition is obtained
    // through a function of its own.
    GenericListDefinition();
}
} // namespace zembla
