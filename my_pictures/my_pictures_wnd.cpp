/*
 * Puts the entries of MyPictures::Library onto a page with a set number of slots and sends clicks
 * and holds back to it. The page keeps no list of its own: each frame it polls the library and
 * compares the change counter with the one it drew last, and only a difference leads to a Refresh.
 * A slot remembers just the name of the file it shows, which is what a finished hold passes to
 * Library::Remove. Handlers added in Awake and Start are taken off again in OnDestroy.
 */
#include "my_pictures/my_pictures_wnd.h"

#include <algorithm>

#include "core/localize.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/component_registry.h"
#include "engine/data/fields.h"
#include "engine/data/resource_store.h"
#include "engine/platform/folder_opener.h"
#include "engine/platform/services.h"
#include "my_pictures/library.h"

void MyPictureSlot::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_thumb", _thumb);
    engine::Field(v, "_name", _name);
    engine::Field(v, "_state", _state);
    engine::Field(v, "_remove", _remove);
}

void MyPictureSlot::Awake() {
    if (HoldButton* h = _remove.Get()) h->OnHeld += engine::Handler<&MyPictureSlot::OnRemoveHeld>(this);
}

void MyPictureSlot::OnDestroy() {
    if (HoldButton* h = _remove.Get()) h->OnHeld -= engine::Handler<&MyPictureSlot::OnRemoveHeld>(this);
}

void MyPictureSlot::Show(const std::string& file) {
    // Refresh calls this for every used slot at each change, so the same file must leave the
    // button alone: otherwise news about another picture would rearm it in the middle of a hold.
    // When a removal moves the next file into this slot, the name differs and the button is
    // rearmed.
    if (file == _file) return;
    _file = file;
    if (HoldButton* h = _remove.Get()) h->Rearm();
}

void MyPictureSlot::OnRemoveHeld() {
    // The file goes by name, not by slot number, since entries can move between slots; the name is
    // empty until the first Show.
    if (!_file.empty()) MyPictures::Library::Remove(_file);
}

// --- the page --------------------------------------------------------------------------------

void MyPicturesWnd::Fields(engine::FieldVisitor& v) {
    CloseWindow::Fields(v);
    engine::Field(v, "_close", _close);
    engine::Field(v, "_samples", _samples);
    engine::Field(v, "_folder", _folder);
    engine::Field(v, "_more", _more);
    engine::Field(v, "_empty", _empty);
    engine::Field(v, "_slots", _slots);
}

void MyPicturesWnd::Start() {
    if (engine::Button* b = _close.Get()) b->onClick += engine::Handler<&MyPicturesWnd::ClickClose>(this);
    if (engine::Button* b = _samples.Get()) b->onClick += engine::Handler<&MyPicturesWnd::ClickSamples>(this);
    if (engine::Button* b = _folder.Get()) b->onClick += engine::Handler<&MyPicturesWnd::ClickFolder>(this);
    WindowController::Registrate(this, typeWindow::neverMind);
    // Forced, so that the first Refresh need not wait for the next regular scan.
    MyPictures::Library::Poll(true);
    Refresh();
}

void MyPicturesWnd::OnDestroy() {
    if (engine::Button* b = _close.Get()) b->onClick -= engine::Handler<&MyPicturesWnd::ClickClose>(this);
    if (engine::Button* b = _samples.Get()) b->onClick -= engine::Handler<&MyPicturesWnd::ClickSamples>(this);
    if (engine::Button* b = _folder.Get()) b->onClick -= engine::Handler<&MyPicturesWnd::ClickFolder>(this);
    CloseWindow::OnDestroy();
}

void MyPicturesWnd::Update() {
    // The folder is looked at every 2 s while the page shows.
    MyPictures::Library::Poll();
    if (MyPictures::Library::Changes() != _shown) Refresh();
}

void MyPicturesWnd::Refresh() {
    using MyPictures::Library;
    _shown = Library::Changes();
    const auto& entries = Library::Entries();
    for (size_t i = 0; i < _slots.size(); ++i) {
        MyPictureSlot* slot = _slots[i].Get();
        if (!slot) continue;
        const bool used = i < entries.size();
        slot->GetSceneObject().SetActive(used);
        if (!used) continue;
        const Library::Entry& e = entries[i];
        if (engine::Text* t = slot->_name.Get()) t->text = e.key;
        if (engine::Image* img = slot->_thumb.Get()) {
            std::string icon = Library::IconPath(e);
            img->sprite = icon.empty() ? nullptr : engine::ResourceStore::Load<engine::Sprite>(icon);
            // Without a sprite the image gets alpha 0, so nothing of it is seen until there is an
            // icon.
            img->color = img->sprite ? engine::Color::White() : engine::Color{1, 1, 1, 0};
        }
        if (engine::Text* t = slot->_state.Get()) {
            switch (e.state) {
                case Library::State::Ready: t->text = LocalizeExtensions::Localize("myPicturesReady"); break;
                case Library::State::Waiting:
                case Library::State::Preparing: t->text = LocalizeExtensions::Localize("myPicturesPreparing"); break;
                case Library::State::Refused:
                    t->text = LocalizeExtensions::Localize("myPicturesRefused") + "\n" + e.why;
                    break;
            }
        }
        slot->Show(e.name);
    }
    if (engine::Text* t = _more.Get()) {
        // Both sizes are unsigned, so the difference is taken only when there are more entries
        // than slots: 11 entries on 8 slots give +3, while 3 entries would wrap round to a huge
        // number.
        size_t more = entries.size() > _slots.size() ? entries.size() - _slots.size() : 0;
        t->GetSceneObject().SetActive(more > 0);
        t->text = "+" + std::to_string(more);
    }
    if (engine::Text* t = _empty.Get()) t->GetSceneObject().SetActive(entries.empty());
}

void MyPicturesWnd::ClickClose() { engine::Destroy(&GetSceneObject()); }

void MyPicturesWnd::ClickSamples() {
    MyPictures::Library::CopySamples(engine::ResourceStore::Root() / "Samples");
    Refresh();
}

void MyPicturesWnd::ClickFolder() { engine::Services::FolderOpener().Open(MyPictures::Library::Folder()); }

void RegisterMyPicturesComponents() {
    engine::ComponentRegistry::Register<MyPictureSlot>("MyPictureSlot");
    engine::ComponentRegistry::Register<MyPicturesWnd>("MyPicturesWnd");
}
