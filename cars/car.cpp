/*
 * Puts sprites on a car's part images and starts or stops all its wheel animations together,
 * skipping any image or wheel reference that is unset.
 */
#include "cars/car.h"

#include "effects/rotation_anim.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"

namespace Car {

void Car::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_body", _body);
    engine::Field(v, "_hood", _hood);
    engine::Field(v, "_backWheel", _backWheel);
    engine::Field(v, "_headWheel", _headWheel);
    engine::Field(v, "_door", _door);
    engine::Field(v, "_wheelsAnim", _wheelsAnim);
}

void Car::Set(engine::Ref<engine::Image>& img, const std::shared_ptr<engine::Sprite>& sprite) {
    if (engine::Image* i = img.Get()) i->sprite = sprite;
}

void Car::PlayAnim() {
    for (auto& w : _wheelsAnim)
        if (RotationAnim* r = w.Get()) r->Play(1);
}

void Car::StopAnim() {
    for (auto& w : _wheelsAnim)
        if (RotationAnim* r = w.Get()) r->Stop();
}

// A reference already set is kept. Only direct children are searched, and the first one with the
// name ends the search whether or not it carries an Image.
void Car::Find(engine::Ref<engine::Image>& img, const std::string& name) {
    if (img.Get()) return;
    for (engine::Transform* child : GetTransform().Children())
        if (child->GetSceneObject().Name() == name) {
            img = child->GetSceneObject().GetComponent<engine::Image>();
            return;
        }
}

}  // namespace Car
