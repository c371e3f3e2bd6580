#pragma once
// The support mail: a message to the maker with the facts about the device that help to
// answer it, opened in the user's mail program.

#include <cstdint>
#include <string>

namespace engine {
class FieldVisitor;
}

namespace Mail {

// The configuration asset "Mail".
struct MailAsset {
    std::string mail;  // the support address
    int32_t currentBundleVersion = 0;
    void Fields(engine::FieldVisitor& v);
};

class Mail {
public:
    static constexpr const char* Path_to_Asset = "Mail";

    // Opens "mailto:" + address + "?subject=About <app>&body=<Message>" through SmartEscapeURL;
    // nothing without the asset.
    static void Send();
    static std::string Message(int32_t currentBundleVersion);
    // Escapes each key=value piece of the query (UTF-8 percent-encoding, spaces as %20) and
    // drops the pieces that are not one key and one value.
    static std::string SmartEscapeURL(const std::string& url);

    static void RegisterAsset();
};

}  // namespace Mail
