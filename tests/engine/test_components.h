/*
 * Gives tests a way to see the order of life-cycle calls: a Recorder on an object appends to one
 * shared list, which the test then compares or clears.
 */
#pragma once
// Small components the engine tests share: they write every life-cycle call into a journal.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace enginetest {

// Being inline, the function has one static list for the whole program. It keeps growing until a
// test clears it.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public engine::Component {
public:
    std::string tag = "R";
    // Optional; an empty one is skipped. They run after the journal entry, so whatever they cause
    // is recorded later.
    std::function<void(Recorder&)> onStart, onUpdate, onAwake, onDestroy;

    void Awake() override { Note("Awake"); if (onAwake) onAwake(*this); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); if (onStart) onStart(*this); }
    void Update() override { Note("Update"); if (onUpdate) onUpdate(*this); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); if (onDestroy) onDestroy(*this); }

    // Uses the object's name and not tag: on an object "a" it writes "a.Awake".
    void Note(const std::string& what) { Journal().push_back(Name() + "." + what); }
};

// Only Update: counts its frames.
class Counter : public engine::Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

}  // namespace enginetest
