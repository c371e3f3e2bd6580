#include "app/play_clock.h"

#include "core/play_log.h"
#include "engine/backend/backend.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace app {

void PlayClock::Ini() {
    if (engine::SceneObject::FindObjectOfType<PlayClock>()) return;
    engine::SceneObject* obj = engine::SceneObject::Create("PlayClock");
    engine::KeepAcrossLoads(obj);
    obj->AddComponent<PlayClock>();
}

void PlayClock::Update() {
    if (engine::SdlBackend::IsHidden()) return;
    PlayLog::AddSeconds(engine::Time::UnscaledDeltaTime());
}

void PlayClock::OnDestroy() { PlayLog::Flush(); }

}  // namespace app
