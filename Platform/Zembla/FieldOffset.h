#pragma once

#include <cstddef>

// The offset of a field of a managed class, whose C++ type is polymorphic
// (the object header's class pointer lives in a base with virtual functions)
// and so not standard-layout: offsetof is conditionally supported there, and
// GCC and Clang support it (no virtual bases) but warn. The warning is turned
// off for this one expression only; the value is a constant expression.
#define ZEMBLA_FIELD_OFFSET(Type, member)                                                                    \
    ([]() constexpr->std::size_t {                                                                           \
        _Pragma("GCC diagnostic push")                                                                       \
            _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") return offsetof(Type, member);          \
        _Pragma("GCC diagnostic pop")                                                                        \
    }())
