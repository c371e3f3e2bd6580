/*
 * Switches a puzzle item between its unfinished and its finished look: Awake sets up the first and
 * Play the second. The derived items reuse both steps and then start a strip loop that runs as a
 * routine of the item itself.
 */
#include "effects/default_anim.h"

#include "engine/data/fields.h"

namespace Animation {

namespace {
void SetAllActive(const std::vector<engine::Ref<engine::SceneObject>>& objects, bool active) {
    for (engine::SceneObject* o : engine::Alive(objects)) o->SetActive(active);
}
}  // namespace

void DefaultAnim::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_animator", _animator);
    engine::Field(v, "_hideObjects", _hideObjects);
    engine::Field(v, "_showObjects", _showObjects);
}

void DefaultAnim::Awake() {
    if (engine::Animator* a = _animator.Get()) a->SetEnabled(false);
    // The show list is applied last here and in Play, so an object in both lists is hidden now and
    // visible after Play.
    SetAllActive(_hideObjects, true);
    SetAllActive(_showObjects, false);
}

void DefaultAnim::Play() {
    SetAllActive(_hideObjects, false);
    SetAllActive(_showObjects, true);
    // Enabling starts the animator's default state, so the item's own animation begins now.
    if (engine::Animator* a = _animator.Get()) a->SetEnabled(true);
}

// The base Fields has to run too, or the animator and both object lists would not be visited. The
// base Play goes first, so the shown objects are active before the strip is measured and started.
#define CLOUD_ITEM_ANIM(Type)                                  \
    void Type::Fields(engine::FieldVisitor& v) {               \
        DefaultAnim::Fields(v);                                \
        engine::Field(v, "_cloudPartAnim", _cloudPartAnim);    \
    }                                                          \
    void Type::Play() {                                        \
        DefaultAnim::Play();                                   \
        _cloudPartAnim.StartAnim(this);                        \
    }

CLOUD_ITEM_ANIM(BalloonAnim)
CLOUD_ITEM_ANIM(BoatAnim)
CLOUD_ITEM_ANIM(HandGliderAnim)
CLOUD_ITEM_ANIM(ShipAnim)

#undef CLOUD_ITEM_ANIM

}  // namespace Animation
