/*
 * Enables a second animator when the palm's clip fires its event, which starts that animator's
 * default state.
 */
#include "effects/palm_part_anim.h"

#include "engine/data/fields.h"

void PalmPartAnim::Fields(engine::FieldVisitor& v) { engine::Field(v, "_playCocos", _playCocos); }

void PalmPartAnim::PlayCocos() {
    if (engine::Animator* a = _playCocos.Get()) a->SetEnabled(true);
}

void PalmPartAnim::PlayCocosEvent(const std::string&) { PlayCocos(); }
