/*
 * A click starts a routine that waits for the end of the frame, encodes the screen as PNG bytes
 * into androidScreen and hands them to the gallery under a running number kept in the preferences.
 * Nothing is written unless the storage permission is granted. The bytes pass from TakeScreenshot
 * to ScreeShootDo through the member, so the capture has to come first.
 */
#include "screenshots/button_save_screenshot.h"

#include "ads/ads_controller.h"
#include "core/localize.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/component_registry.h"
#include "engine/data/fields.h"
#include "engine/data/preferences.h"
#include "engine/platform/gallery.h"
#include "engine/platform/image.h"
#include "engine/platform/permissions.h"
#include "engine/platform/services.h"
#include "engine/platform/toast.h"
#include "engine/render/screenshots.h"
#include "engine/ui/button.h"

using Kobbly::Ads::AdsController;
namespace {
constexpr const char* kStoragePermission = "android.permission.WRITE_EXTERNAL_STORAGE";
}

void ButtonSaveScreenshot::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "Name", Name);
    engine::Field(v, "NameSaveIndex", NameSaveIndex);
}

void ButtonSaveScreenshot::Awake() {
    // Without a Button on the same object the component stays idle. OnDestroy removes this same
    // handler, so the button keeps no call into a destroyed component.
    if (auto* b = GetComponent<engine::Button>()) b->onClick += engine::Handler<&ButtonSaveScreenshot::OnClick>(this);
}

void ButtonSaveScreenshot::OnDestroy() {
    if (auto* b = GetComponent<engine::Button>()) b->onClick -= engine::Handler<&ButtonSaveScreenshot::OnClick>(this);
}

void ButtonSaveScreenshot::OnClick() {
    engine::Log::Info("ScreeShot to Android start.");
    AdsController::ShowBanner();
    // Keeps the banner out of the picture; Capture shows it again once the screen has been read.
    AdsController::HideBanner();
    StartRoutine(Capture());
    engine::Log::Info("ScreeShot to Android complite.");
}

engine::Routine ButtonSaveScreenshot::Capture() {
    co_await TakeScreenshot();
    AdsController::ShowBanner();
    auto& permissions = engine::Services::Permissions();
    if (permissions.IsGranted(kStoragePermission)) {
        ScreeShootDo();
        co_return;
    }
    permissions.Request(kStoragePermission, [](bool) {});
    if (permissions.IsGranted(kStoragePermission)) OnAllow();
}

engine::Routine ButtonSaveScreenshot::TakeScreenshot() {
    co_await engine::EndOfFrame{};
    // Cleared first, so a failed read or encode leaves it empty and ScreeShootDo reports that
    // instead of saving the previous picture again.
    androidScreen.clear();
    if (auto screen = engine::Screenshots::ReadScreen())
        if (auto png = engine::EncodePng(*screen, true)) androidScreen = std::move(*png);
}

void ButtonSaveScreenshot::ScreeShootDo() {
    // With 7 stored and the default Name the file becomes Constructor7.png and 8 is kept for the
    // next one; a missing key starts at 0.
    int n = engine::Preferences::GetInt(NameSaveIndex, 0);
    // The number is taken before anything is written, so no two pictures ever share one.
    engine::Preferences::SetInt(NameSaveIndex, n + 1);
    if (androidScreen.empty()) {
        engine::Log::Error("No picture of the screen to save as ", Name, n, ".png");
        return;
    }
    auto& gallery = engine::Services::Gallery();
    std::string file = Name + std::to_string(n) + ".png";
    auto saved = gallery.SavePicture(Name, file, androidScreen);
    if (!saved) {
        // The gallery has said why; the child sees nothing, the number stays used.
        engine::Log::Error("The screenshot ", file, " could not be saved in ", (gallery.PicturesFolder() / Name).string());
        return;
    }
    engine::Log::Info("Screenshot (", saved->string(), ") saved!");
    engine::Toast::Show(LocalizeExtensions::Localize("messageDoScreen"));
}

void ButtonSaveScreenshot::OnAllow() {
    ScreeShootDo();
    engine::Log::Info("Permission OnAllow!");
}

void RegisterScreenshotComponents() {
    engine::ComponentRegistry::Register<ButtonSaveScreenshot>("ButtonSaveScreenshot");
}
