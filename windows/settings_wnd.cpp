/*
 * Connects the settings buttons to their actions and puts rating, sharing and the parents' corner
 * behind the parental gate. A click on one of those three opens the gate through OpenGate and
 * subscribes the follow-up to its OnFinish, so nothing happens until the gate reports. Rate and
 * Share are static and take the game's link from UrlsAsset, while the corner is a window tracked
 * in `_corner`. Closing and the garage button act directly.
 */
#include "windows/settings_wnd.h"

#include <algorithm>
#include <string>

#include "core/localize.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/fields.h"
#include "engine/platform/image.h"
#include "engine/platform/services.h"
#include "engine/platform/share_sheet.h"
#include "engine/platform/url_opener.h"
#include "engine/ui/canvas.h"
#include "promo/urls.h"
#include "windows/calcualte_wnd.h"
#include "windows/open_window.h"

namespace {

// The sprite's own rectangle of its texture as PNG bytes; empty when there is no picture.
std::string SpritePng(const engine::Sprite* sprite) {
    if (!sprite || !sprite->GetTexture()) return {};
    const engine::Bitmap& src = sprite->GetTexture()->GetImage();
    if (src.Empty()) return {};
    const engine::Rect r = sprite->GetRect();
    // The rectangle is clipped to the bitmap so that no pixel outside it is read: x = -2 with
    // width 10 gives columns 0 to 7.
    const int x0 = std::max(0, static_cast<int>(r.x));
    const int y0 = std::max(0, static_cast<int>(r.y));
    const int x1 = std::min(src.width, static_cast<int>(r.x + r.width));
    const int y1 = std::min(src.height, static_cast<int>(r.y + r.height));
    // Nothing is left when the rectangle lies wholly outside the picture or has no area.
    if (x1 <= x0 || y1 <= y0) return {};
    engine::Bitmap out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    // Four bytes per pixel; widening to size_t before multiplying keeps the product out of int
    // range limits.
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    // Copied row by row, because a source row is as wide as the whole texture and not just the
    // sprite.
    for (int y = 0; y < out.height; ++y)
        std::copy_n(src.Pixel(x0, y0 + y), static_cast<size_t>(out.width) * 4, out.Pixel(0, y));
    // A failed encoding also gives an empty string, so the caller has one case to check for "no
    // picture".
    return engine::EncodePng(out).value_or(std::string{});
}

}  // namespace

void SettingsWnd::Fields(engine::FieldVisitor& v) {
    CloseWindow::Fields(v);
    engine::Field(v, "_close", _close);
    engine::Field(v, "_rate", _rate);
    engine::Field(v, "_cupBtn", _cupBtn);
    engine::Field(v, "_shareBtn", _shareBtn);
    engine::Field(v, "_calculatePref", _calculatePref);
    engine::Field(v, "_parentsBtn", _parentsBtn);
    engine::Field(v, "_parentsCornerPref", _parentsCornerPref);
}

void SettingsWnd::Start() {
    // Each button is optional: one that the template lacks is left unconnected. A handler added
    // here needs its counterpart in OnDestroy.
    if (engine::Button* b = _close.Get()) b->onClick += engine::Handler<&SettingsWnd::ClickClose>(this);
    if (engine::Button* b = _rate.Get()) b->onClick += engine::Handler<&SettingsWnd::ClickRate>(this);
    if (engine::Button* b = _cupBtn.Get()) b->onClick += engine::Handler<&SettingsWnd::OpenCarScene>(this);
    if (engine::Button* b = _shareBtn.Get()) b->onClick += engine::Handler<&SettingsWnd::ShareBtn>(this);
    if (engine::Button* b = _parentsBtn.Get()) b->onClick += engine::Handler<&SettingsWnd::ClickParents>(this);
    WindowController::Registrate(this, typeWindow::neverMind);
}

void SettingsWnd::OnDestroy() {
    if (engine::Button* b = _close.Get()) b->onClick -= engine::Handler<&SettingsWnd::ClickClose>(this);
    if (engine::Button* b = _rate.Get()) b->onClick -= engine::Handler<&SettingsWnd::ClickRate>(this);
    if (engine::Button* b = _cupBtn.Get()) b->onClick -= engine::Handler<&SettingsWnd::OpenCarScene>(this);
    if (engine::Button* b = _shareBtn.Get()) b->onClick -= engine::Handler<&SettingsWnd::ShareBtn>(this);
    if (engine::Button* b = _parentsBtn.Get()) b->onClick -= engine::Handler<&SettingsWnd::ClickParents>(this);
    // Goes last, after this window's own handlers are removed; the override would otherwise skip
    // CloseWindow's teardown.
    CloseWindow::OnDestroy();
}

void SettingsWnd::ClickClose() { engine::Destroy(&GetSceneObject()); }

void SettingsWnd::OpenCarScene() { engine::Scenes::Load("CarScene"); }

Calculator::CalcualteWnd* SettingsWnd::OpenGate() {
    auto* gate = OpenWindowOver<Calculator::CalcualteWnd>(GetTransform(), _calculatePref);
    // The failure is logged here, so callers just do nothing on null and the action stays shut
    // without a gate.
    if (!gate) engine::Log::Error("The settings window has no parental gate to open");
    return gate;
}

void SettingsWnd::ClickRate() {
    if (Calculator::CalcualteWnd* gate = OpenGate())
        gate->OnFinish += engine::Event<bool>::Handler(+[](bool) { Rate(); });
}

void SettingsWnd::ShareBtn() {
    if (Calculator::CalcualteWnd* gate = OpenGate())
        gate->OnFinish += engine::Event<bool>::Handler(+[](bool) { Share(); });
}

void SettingsWnd::ClickParents() {
    // No gate is shown when the corner is already open.
    if (_corner) return;
    if (Calculator::CalcualteWnd* gate = OpenGate()) gate->OnFinish += engine::Handler<&SettingsWnd::OnParentsGate>(this);
}

void SettingsWnd::OpenParentsCorner() {
    // Checked again because the corner may have been opened between the click and the gate's
    // answer, for instance through a second gate.
    if (_corner) return;
    CloseWindow* corner = OpenWindowOver<CloseWindow>(GetTransform(), _parentsCornerPref);
    if (!corner) engine::Log::Error("The settings window has no parents' corner to open");
    // Stays empty when the opening failed, so a later click can try again.
    _corner = corner;
}

namespace {
// The game's own store link; nothing (logged) when the configuration has none.
std::optional<std::string> GameLink(const UrlsAsset* asset) {
    if (!asset) return std::nullopt;
    std::optional<std::string> link = asset->Urls().Get(Urls::keys::Game);
    // A link that is present but empty counts as missing.
    if (!link || link->empty()) {
        engine::Log::Error("The link configuration has no link of the game");
        return std::nullopt;
    }
    return link;
}
}  // namespace

void SettingsWnd::Rate() {
    auto asset = UrlsAsset::LoadAsset();
    std::optional<std::string> link = GameLink(asset.get());
    // Without a link nothing was rated: the rating prompt stays.
    if (!link) return;
    // Records that the link was followed, not that a rating was given; the store reports nothing
    // back here.
    Like::IlikeData::SetIsClicked(true);
    // The suffix starts with "&", so the configured link must already contain a "?" query.
    engine::Services::UrlOpener().Open(*link + "&utm_source=Rate");
}

void SettingsWnd::Share() {
    auto asset = UrlsAsset::LoadAsset();
    std::optional<std::string> link = GameLink(asset.get());
    if (!link) return;
    // The message is the localized line, a line break, then the link with its own source mark,
    // which differs from the one Rate adds.
    const std::string text = LocalizeExtensions::Localize("shareText") + "\n" + *link + "&utm_source=Share";
    std::string png = SpritePng(asset->ShareImg().get());
    // A missing picture isn't a reason to stop: the share goes ahead with empty image bytes.
    if (png.empty()) engine::Log::Warning("The link configuration has no share picture; sharing the text alone");
    engine::Services::ShareSheet().Share(text, png, "Image.png");
}
