#pragma once
// Toasts: a short message shown over the game for about two seconds, one after another.
//
//   engine::Toast::Show(loc.TranslateForDisplay("messageDoScreen"));
//   if (auto t = engine::Toast::Current()) draw(t->text, t->remainingSeconds);   // each frame
//
// The service only keeps the queue; the render pass draws what Current() gives. Times are
// real time (engine::Time::RealtimeSinceStartup), so a paused game still shows its toast.
// Show may be called from any thread.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ToastMessage {
    std::string text;
    float remainingSeconds = 0;
};

class Toaster {
public:
    static constexpr float kDefaultSeconds = 2.0f;
    virtual ~Toaster() = default;
    // Queues a message; it shows once the ones before it have had their time.
    virtual void Show(std::string text, float seconds = kDefaultSeconds) = 0;
    // The message that should be on screen now, if any.
    virtual std::optional<ToastMessage> Current() = 0;
    virtual void Clear() = 0;
};

class ToastQueue final : public Toaster {
public:
    void Show(std::string text, float seconds = kDefaultSeconds) override;
    std::optional<ToastMessage> Current() override;
    void Clear() override;

private:
    struct Entry {
        std::string text;
        double start, end;
    };
    std::mutex _mutex;
    std::vector<Entry> _queue;
};

// Records what was shown; Current() gives the last message with its full time.
class FakeToaster final : public Toaster {
public:
    void Show(std::string text, float seconds = kDefaultSeconds) override;
    std::optional<ToastMessage> Current() override;
    void Clear() override { shown.clear(); }
    std::vector<ToastMessage> shown;
};

// Shorthands for the installed service.
class Toast {
public:
    static void Show(std::string text, float seconds = Toaster::kDefaultSeconds);
    static std::optional<ToastMessage> Current();
};

}  // namespace engine
