#pragma once
// Pictures of the items as the game shows them, drawn from what the art step wrote into the
// store (the templates, sprite files and atlases), for people to look at.

#include <string>

namespace art {

// Writes, for every item under assetsDir/items, <pack>_<key>_*.png into outDir: the picture
// assembled over its outlines, the outlines alone, the parts scattered into their areas (at
// 16:9 and 4:3, with the areas drawn), and the finished picture; plus a sheet of each pack's
// icons and one of the other pictures. Returns the number of problems found (logged).
int WritePreviews(const std::string& assetsDir, const std::string& storeDir, const std::string& outDir);

}  // namespace art
