#pragma once

#include <type_traits>

// Whether a T may be moved to another address by copying its bytes, the old
// bytes then being dropped without running the destructor. Containers grow
// such elements with reallocation instead of per-element moves. True for
// trivially copyable types; other types opt in with a specialisation.
template <class T> struct IsTriviallyRelocatable : std::bool_constant<std::is_trivially_copyable_v<T>>
{
};
