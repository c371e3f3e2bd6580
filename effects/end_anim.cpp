/*
 * Keeps the callbacks that wait for an animation's end and raises them, whether code or a clip
 * event reports it.
 */
#include "effects/end_anim.h"

void EndAnim::AddOnEndAnim(engine::Delegate<void()> callback) { OnEndAnim.Add(std::move(callback)); }

void EndAnim::RemoveOnEndAnim(const engine::Delegate<void()>& callback) { OnEndAnim.Remove(callback); }

void EndAnim::InvokeEndAnim() { OnEndAnim.Raise(); }

void EndAnim::InvokeEndAnimEvent(const std::string&) { InvokeEndAnim(); }
