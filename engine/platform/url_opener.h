#pragma once
// Opening a link in the user's browser, mail program or store.
//
//   engine::Services::UrlOpener().Open("mailto:help@example.com?subject=Cars&body=Hi");
//
// Only http, https, mailto and the store scheme market pass; anything else (file:,
// javascript:, text that looks like a command or an option) is refused with a log line, and
// everything is refused while Services::ExternalAllowed() is false (--no-external).

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the URL was handed on (not that a browser showed it). Main thread.
    virtual bool Open(std::string_view url) = 0;
};

// Why a URL may not be opened, or "" when it may: the scheme must be one of the allowed ones
// (http and https also need a host), and no control character or NUL may appear in it.
std::string UrlRefusal(std::string_view url);
// A mailto link with only the "subject" and "body" fields left in its query: an attachment or
// any other header a link could smuggle in is dropped (names compared percent-decoded and
// without regard to case). `dropped` (when given) receives the names dropped. Other links
// come back unchanged.
std::string FilterMailto(std::string_view url, std::vector<std::string>* dropped = nullptr);

// The desktop form: starts xdg-open (or the program given) with the URL as its one argument.
class DesktopUrlOpener final : public UrlOpener {
public:
    explicit DesktopUrlOpener(std::string program = "xdg-open");
    bool Open(std::string_view url) override;
    // The argument vector Open starts: {program, url}. The URL stays one argument as it is,
    // '&', quotes and spaces included.
    std::vector<std::string> Command(std::string_view url) const;

private:
    std::string _program;
};

// Records every URL asked for and answers `result`; it checks nothing, so a test sees exactly
// what the game asked to open.
class FakeUrlOpener final : public UrlOpener {
public:
    bool Open(std::string_view url) override {
        opened.emplace_back(url);
        return result;
    }
    std::vector<std::string> opened;
    bool result = true;
};

}  // namespace engine
