#pragma once

// The object model as the benchmarks start it: the native classes of the
// class registration list registered.
void StartBenchmarkObjectModel();
// That, then the message registry, the managers' class IDs, the module and
// class start-up callbacks and the message tables, in the engine's order:
// what benchmarks that make game objects and send messages need.
void StartBenchmarkObjectModelWithMessages();
