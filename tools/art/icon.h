#pragma once
// The game's icon, drawn from one picture source in every size the desktop asks for.

#include <string>
#include <vector>

namespace art {

// The sizes of the hicolor theme's fixed-size icons, in pixels.
const std::vector<int>& IconSizes();
inline constexpr int kWindowIconSize = 128;

// Draws the square picture source `source` as <theme>/<N>x<N>/apps/<name>.png for every size,
// <theme>/scalable/apps/<name>.svg, and the window's own picture at kWindowIconSize into
// <store>/<the source's "output">.png. Throws ArtError on a bad source or a failed write.
void WriteIcons(const std::string& source, const std::string& themeDir, const std::string& name,
                const std::string& storeDir);

}  // namespace art
