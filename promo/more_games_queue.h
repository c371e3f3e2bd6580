#pragma once
// The three more-games tile slots, kept in the preferences store as JSON. A slot with an
// empty link is free.

#include <string>
#include <vector>

namespace MoreGames {

class MoreGamesQueue {
public:
    struct Data {
        std::string url;
        std::string nameApp;
        bool operator==(const Data&) const = default;
    };

    struct SaveData {
        static constexpr const char* playerPrefsName = "moreGameImgQueue";
        static constexpr int MAX_COUNT_URLS = 3;

        std::vector<Data> apps = std::vector<Data>(MAX_COUNT_URLS);

        // Replaces apps by the stored array when the key holds a text. A stored text that is
        // not the queue's JSON is logged and leaves the slots as they are.
        void Load();
        void Save() const;
        // Puts the entry into slot index (1-based; grows apps if needed), saves, and returns
        // what the slot held before.
        Data AddNew(const std::string& nameApp, const std::string& url, int index);

        // {"apps":[{"url":"...","nameApp":"..."},...]}
        std::string ToJson() const;
        // Nothing when the text is not the queue's form.
        static bool FromJson(const std::string& text, std::vector<Data>& out);
    };

    SaveData saveData;
};

}  // namespace MoreGames
