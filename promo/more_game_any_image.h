#pragma once
// One more-games tile of the service's answer ("ExtraData": "MoreGameUrl" + i,
// "MoreGameImg" + i, "MoreGameImgText" + i).

#include <string>

namespace engine {
class PlistView;
}

namespace MoreGames {

class MoreGameAnyImage {
public:
    struct Tile {
        int index = 0;
        std::string bytes;  // the picture file as received; empty frees the slot
        std::string nameApp;
        std::string url;
    };

    enum class Read { Absent, Ok, Malformed };
    // Reads tile index of the dictionary. Malformed (with the reason in error) when a key has
    // the wrong kind, the picture is missing or not base64, or its bytes are not a picture.
    static Read ReadTile(const engine::PlistView& dict, int index, Tile& out, std::string& error);

    // Reads tile index and stores it in its slot; false when the dictionary does not announce
    // it (or announces it malformed, which is logged and stores nothing).
    static bool SaveMewImage(const engine::PlistView& dict, int index);
};

}  // namespace MoreGames
