#pragma once
// The balloon celebration of a finished item: releases a stream of balloons, one every
// deltaSec, and tells the game scene once the last of them has gone.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/data/template.h"
#include "engine/render/texture.h"

class BalloonsControler : public engine::Component {
public:
    int count = 1;  // balloons in one stream, at least 1
    float deltaSec = 0;
    std::shared_ptr<engine::Template> _paloonPrefab;
    // Two colours per balloon picture: entries 2k and 2k + 1 belong to picture k.
    std::vector<engine::Color> _colorBaloons;
    std::vector<std::shared_ptr<engine::Sprite>> _baloonsSprites;
    int countDestroy = 0;  // balloons gone so far; never reset
    engine::Event<> OnDestroyLastballoon;

    const char* TypeName() const override { return "BalloonsControler"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void Play();
    void AddOnDestroyLastBaloon(engine::Delegate<void()> callback);
    void RemoveOnDestroyLastBalloon(const engine::Delegate<void()>& callback);

private:
    void OnDestroyBalloon();
    engine::Routine Release();
};
