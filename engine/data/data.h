#pragma once
// Wires the data module into the engine: the template loader and scene files from the
// resource store.

namespace engine {
void InstallDataServices();
}
