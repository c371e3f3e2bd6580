/*
 * Registers the template loader, then installs the scene file source.
 */
#include "engine/data/data.h"

#include "engine/data/template.h"

namespace engine {
void InstallDataServices() {
    RegisterTemplateLoader();
    InstallSceneFileSource();
}
}  // namespace engine
