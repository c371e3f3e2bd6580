#include "app/play_clock.h"

#include "core/play_log.h"
#include "core/play_time.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"

namespace app {

void PlayClock::Ini() {
    if (engine::SceneObject::FindObjectOfType<PlayClock>()) return;
    engine::SceneObject* obj = engine::SceneObject::Create("PlayClock");
    engine::KeepAcrossLoads(obj);
    obj->AddComponent<PlayClock>();
}

void PlayClock::Update() {
    // Counted as the play-time limit counts: shown, and not while the goodbye stands.
    if (!engine::Screen::Shown() || PlayTime::Goodbye()) return;
    PlayLog::AddSeconds(engine::Time::UnscaledDeltaTime());
}

void PlayClock::OnDestroy() { PlayLog::Flush(); }

}  // namespace app
