#include "engine/core/object.h"

namespace engine {
namespace {
struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
struct Registry {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so that a zero id is null
    std::vector<uint32_t> freeList;
    size_t live = 0;
};
// Never destroyed: a handle held by a process-wide service may be read by that service's own
// destructor at exit, after function-local statics made before it are gone.
Registry& R() {
    static Registry* r = new Registry;
    return *r;
}
}  // namespace

Object::Object() : _id(ObjectRegistry::Add(this)) {}
Object::~Object() { ObjectRegistry::Remove(_id); }
bool Object::IsAlive() const { return ObjectRegistry::Resolve(_id) == this; }

ObjectId ObjectRegistry::Add(Object* obj) {
    Registry& r = R();
    uint32_t index;
    if (!r.freeList.empty()) {
        index = r.freeList.back();
        r.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.push_back(Slot{});
    }
    r.slots[index].ptr = obj;
    ++r.live;
    return ObjectId{index, r.slots[index].generation};
}

void ObjectRegistry::Remove(ObjectId id) {
    Registry& r = R();
    if (id.index == 0 || id.index >= r.slots.size()) return;
    Slot& s = r.slots[id.index];
    if (s.generation != id.generation || !s.ptr) return;  // already retired
    s.ptr = nullptr;
    ++s.generation;
    r.freeList.push_back(id.index);
    --r.live;
}

void ObjectRegistry::Retire(Object* obj) {
    if (obj) Remove(obj->_id);
}

Object* ObjectRegistry::Resolve(ObjectId id) {
    Registry& r = R();
    if (id.index == 0 || id.index >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[id.index];
    return s.generation == id.generation ? s.ptr : nullptr;
}

size_t ObjectRegistry::LiveCount() { return R().live; }

}  // namespace engine
