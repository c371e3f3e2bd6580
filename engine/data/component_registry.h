/*
 * Turns a component type into a run-time record, so that code holding only a name or a base
 * pointer can make or describe one.
 */
#pragma once
// Component types known by name, for templates and scene files:
//   engine::ComponentRegistry::Register<ItemObj>("ItemObj");

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/component.h"

namespace engine {

class ComponentRegistry {
public:
    struct Info {
        std::string name;
        std::unique_ptr<Component> (*create)();
        uint32_t callbacks;
        std::type_index type;
    };

    // The lambda captures nothing and so converts to the plain function pointer in create; T must
    // be default constructible.
    template <class T>
    static void Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        Add(Info{std::move(name), []() -> std::unique_ptr<Component> { return std::make_unique<T>(); },
                 CallbackMaskOf<T>(), std::type_index(typeid(T))});
    }

    static const Info* Find(std::string_view name);
    static const Info* FindFor(const Component* c);
    static size_t Count();

private:
    static void Add(Info info);
};

}  // namespace engine
