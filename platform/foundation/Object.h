#pragma once

// The root of every object with reference semantics. Objects are held by std::shared_ptr and made
// through a static create() or std::make_shared; anything that points back (delegates, parents,
// callbacks that refer to their owner) holds a std::weak_ptr and locks it at each use.
//
//   class Pin final : public platform::Object { ... };
//   auto pin = std::make_shared<Pin>();
//   timer->setHandler(platform::weakMethod(pin.get(), &Pin::tick)); // Dropped with the pin.
//
// Inside a member function, a completion that needs more than a method takes the owner first:
//
//   animateOut(platform::weakBlock(this, [index](Sheet& self, bool) { self.finish(index); }));

#include <memory>
#include <utility>

namespace platform {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // shared_from_this() cast to the derived type the caller names.
    template <class T>
    std::shared_ptr<T> sharedAs()
    {
        return std::static_pointer_cast<T>(shared_from_this());
    }
    template <class T>
    std::weak_ptr<T> weakAs()
    {
        return std::static_pointer_cast<T>(shared_from_this());
    }
};

// A callable that runs `method` on `self` only while `self` is still alive; the callable holds
// its target weakly, so it never keeps it alive and never calls into a destroyed object.
template <class T, class R, class... A>
auto weakMethod(T* self, R (T::*method)(A...))
{
    return [weak = std::weak_ptr<T>(std::static_pointer_cast<T>(self->shared_from_this())), method](A... args) {
        if (auto strong = weak.lock())
            (strong.get()->*method)(std::forward<A>(args)...);
    };
}

// Same, for a lambda body that receives the locked owner first.
template <class T, class F>
auto weakBlock(const std::shared_ptr<T>& self, F body)
{
    return [weak = std::weak_ptr<T>(self), body = std::move(body)](auto&&... args) {
        if (auto strong = weak.lock())
            body(*strong, std::forward<decltype(args)>(args)...);
    };
}
template <class T, class F>
auto weakBlock(T* self, F body)
{
    return weakBlock(std::static_pointer_cast<T>(self->shared_from_this()), std::move(body));
}

} // namespace platform
