#pragma once
// Registers the drawing, user-interface and input component types and resource loaders.

namespace engine {
void InstallRenderModule();
}
