#pragma once
// A puzzle item: a picture cut into parts. It builds one target outline per part at the
// part's authored place, scatters the parts over its scatter areas, and raises OnEndGame once
// every part has been brought back onto an outline of its own kind.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/data/template.h"
#include "engine/render/sprite_renderer.h"
#include "puzzle/focus.h"

namespace Interaction {
class DragAndDrop;
}
class ItemPart;
class PartZone;
class FinishPartZone;
class DragParts;

class ItemObj : public engine::Component {
public:
    struct ScaleZone {
        int indexZone = 0;
        float scale = 1;
        ScaleZone() = default;
        ScaleZone(int index, float s) : indexZone(index), scale(s) {}
    };
    // A fit is good when the part needs to shrink by at most this much.
    static constexpr float kGoodFit = 1.3f;

    std::vector<engine::Ref<ItemPart>> _parts;
    engine::Ref<engine::SpriteRenderer> _emptyImg;
    float _minDist = 0.2f;
    std::vector<engine::Ref<PartZone>> _zones;
    std::shared_ptr<engine::Template> _finishZonePref;
    engine::Ref<engine::Transform> _finishZoneContent;
    engine::Ref<Focused::FocusController> _focusController;
    std::string _fullNameTakePartSound;
    std::string _fullNameMoveBackPart;
    // The item's own sound when it is finished (a horn, a roar); none: the scene's.
    std::shared_ptr<engine::AudioClip> _finishSound;
    std::vector<engine::Ref<FinishPartZone>> _finishZones;
    engine::Event<> OnEndGame;

    const char* TypeName() const override { return "ItemObj"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void IgnoreZones(const std::vector<engine::Rect>& blocks);
    std::vector<ItemPart*> Parts() const;
    engine::SpriteRenderer* EmptyImg() const { return _emptyImg.Get(); }
    engine::Transform* FinishZoneContent() const { return _finishZoneContent.Get(); }
    Focused::FocusController* FocusController() const { return _focusController.Get(); }
    void SetParts(std::vector<ItemPart*> items, std::vector<PartZone*> partZones);
    void CheckFinishGame();
    void Mix();

    // Lays the item out for the window instead of over the authored areas: the camera grows
    // until the picture and every part fit (see SceneFit), and a change of the window's shape
    // lays the scattered parts out again. `screenBlocks` are the banner and the buttons, in
    // viewport units. Called by the game scene before set-up, and again on every reshape.
    void FitToScreen(std::vector<engine::Rect> screenBlocks);
    void Refit();
    // The distance within which a part snaps: the authored one, or a third of the part's
    // smaller side, or a twentieth of the visible height, whichever is largest.
    float SnapDistance(const ItemPart& part) const;
    // A tap this many visible heights across picks up even a thin part.
    static constexpr float kHitAcross = 0.07f;
    static constexpr float kSnapOfHeight = 0.05f;

    // Handlers of the process-wide drag events, the outlines and the flights.
    void OnPointerDown(Interaction::DragAndDrop* sender);
    void OnDrag(Interaction::DragAndDrop* sender);
    void OnPointerUp(Interaction::DragAndDrop* sender);
    void OnClickFinishZone(FinishPartZone* zone);
    void OnEndAutoMove(DragParts* sender);
    void OnChangeFocus(Focused::FocusObject* sender, bool focused);
    // The finished picture's world rectangle (where the outlines stand), once the layout for
    // the window has taken it; empty before.
    engine::Rect Picture() const { return _pictureKnown ? _picture : engine::Rect{}; }

private:
    // Reorders the parts at random (the first step of the scattering).
    std::vector<ItemPart*> Shuffle();
    // Places every part that lies scattered (or is on its way back) into its new area.
    void LayOut(bool atSetUp);
    engine::Vector2 RealSize(const ItemPart& part) const;

    bool _loadedSounds = false;
    bool _fitToScreen = false;
    bool _pictureKnown = false;
    engine::Rect _picture;
    std::vector<engine::Rect> _screenBlocks;
};
