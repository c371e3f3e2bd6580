#pragma once
// Delegates and multicast events.
//
// A Delegate is (target, function) and compares equal by both, so a handler is removed by
// the same pair it was added with. A delegate bound to an engine Object is skipped once
// that object is gone. Raising an event takes a snapshot of its handlers first: a handler
// may add or remove handlers (itself included) while the event is being raised; the change
// applies from the next raise on. Every Event is guarded by a lock, so handlers may be added,
// removed or raised from ad SDK threads as well.

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

namespace detail {
template <class T>
ObjectId OwnerIdOf(const T* target) {
    if constexpr (std::is_base_of_v<Object, T>) {
        return target ? static_cast<const Object*>(target)->Id() : ObjectId{};
    } else if constexpr (std::is_polymorphic_v<T>) {
        const Object* o = dynamic_cast<const Object*>(target);
        return o ? o->Id() : ObjectId{};
    } else {
        return ObjectId{};
    }
}
}  // namespace detail

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
public:
    using FnPtr = R (*)(A...);

    Delegate() = default;
    Delegate(std::nullptr_t) {}  // NOLINT
    // A free or static function.
    Delegate(FnPtr fn) : _fn(fn), _thunk(fn ? &FreeThunk : nullptr) {}  // NOLINT

    // A member function on a target: Delegate<void()>::Bind<&Foo::Bar>(foo).
    template <auto Method, class T>
    static Delegate Bind(T* target) {
        Delegate d;
        d._target = const_cast<void*>(static_cast<const void*>(target));
        d._thunk = &MemberThunk<Method, T>;
        d._owner = detail::OwnerIdOf(target);
        return d;
    }

    // Any callable. It equals only copies of the returned delegate, so keep the delegate
    // where the handler must be removed again. With an owner, the handler is skipped once
    // the owner is destroyed and RemoveAll(owner) removes it.
    template <class F>
    static Delegate Lambda(F&& f) {
        Delegate d;
        d._callable = std::make_shared<std::function<R(A...)>>(std::forward<F>(f));
        d._thunk = &CallableThunk;
        return d;
    }
    template <class T, class F>
    static Delegate Lambda(const T* owner, F&& f) {
        Delegate d = Lambda(std::forward<F>(f));
        d._target = const_cast<void*>(static_cast<const void*>(owner));
        d._owner = detail::OwnerIdOf(owner);
        return d;
    }

    R operator()(A... args) const { return _thunk(*this, std::forward<A>(args)...); }
    explicit operator bool() const { return _thunk != nullptr; }

    bool operator==(const Delegate& o) const {
        if (_callable || o._callable) return _callable == o._callable;
        return _thunk == o._thunk && _target == o._target && _fn == o._fn;
    }

    const void* Target() const { return _target; }
    // False when the delegate was bound to an engine Object that has been destroyed.
    bool TargetAlive() const { return _owner.IsNull() || ObjectRegistry::Resolve(_owner); }

private:
    using Thunk = R (*)(const Delegate&, A...);

    static R FreeThunk(const Delegate& d, A... args) { return d._fn(std::forward<A>(args)...); }
    static R CallableThunk(const Delegate& d, A... args) {
        return (*d._callable)(std::forward<A>(args)...);
    }
    template <auto Method, class T>
    static R MemberThunk(const Delegate& d, A... args) {
        return (static_cast<T*>(d._target)->*Method)(std::forward<A>(args)...);
    }

    void* _target = nullptr;
    FnPtr _fn = nullptr;
    Thunk _thunk = nullptr;
    ObjectId _owner{};
    std::shared_ptr<std::function<R(A...)>> _callable;
};

template <class... A>
class Event {
public:
    using Handler = Delegate<void(A...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Add(Handler h) {
        if (!h) return;
        std::lock_guard lock(_mutex);
        _handlers.push_back(std::move(h));
    }
    // Removes the first handler equal to h; false when there was none.
    bool Remove(const Handler& h) {
        std::lock_guard lock(_mutex);
        for (auto it = _handlers.begin(); it != _handlers.end(); ++it)
            if (*it == h) {
                _handlers.erase(it);
                return true;
            }
        return false;
    }
    // Removes every handler bound to target.
    void RemoveAll(const void* target) {
        std::lock_guard lock(_mutex);
        std::erase_if(_handlers, [target](const Handler& h) { return h.Target() == target; });
    }
    void Clear() {
        std::lock_guard lock(_mutex);
        _handlers.clear();
    }
    bool Empty() const {
        std::lock_guard lock(_mutex);
        return _handlers.empty();
    }
    size_t Count() const {
        std::lock_guard lock(_mutex);
        return _handlers.size();
    }
    bool Contains(const Handler& h) const {
        std::lock_guard lock(_mutex);
        for (auto& x : _handlers)
            if (x == h) return true;
        return false;
    }

    // Calls every handler of the snapshot taken at the start, in the order they were added.
    void Raise(A... args) const {
        std::vector<Handler> snapshot;
        {
            std::lock_guard lock(_mutex);
            if (_handlers.empty()) return;
            snapshot = _handlers;
        }
        for (auto& h : snapshot)
            if (h.TargetAlive()) h(args...);
    }
    void operator()(A... args) const { Raise(args...); }

    Event& operator+=(Handler h) {
        Add(std::move(h));
        return *this;
    }
    Event& operator-=(const Handler& h) {
        Remove(h);
        return *this;
    }

private:
    mutable std::mutex _mutex;
    std::vector<Handler> _handlers;
};

// Shorthand for a member-function handler: Handler<&Foo::Bar>(foo) deduces the signature.
template <class M>
struct MemberSignature;
template <class T, class R, class... A>
struct MemberSignature<R (T::*)(A...)> {
    using Type = R(A...);
};
template <class T, class R, class... A>
struct MemberSignature<R (T::*)(A...) const> {
    using Type = R(A...);
};

template <auto Method, class T>
Delegate<typename MemberSignature<decltype(Method)>::Type> Handler(T* target) {
    return Delegate<typename MemberSignature<decltype(Method)>::Type>::template Bind<Method>(target);
}

}  // namespace engine
