#pragma once

namespace zembla
{
// Describes every class of the core library image "mscorlib".
void RegisterCorlibClasses();
} // namespace zembla
