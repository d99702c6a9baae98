#pragma once

// Seams: the slots through which lower code reaches a higher layer's class (the ping controller
// reaching the root container, the kit reaching the rider's analytics). The composition root fills
// them at start-up. A seam knows its name and registers itself, so that a test of the composed
// program can list every seam still empty; calling an empty one logs its name once per run and
// does nothing (or answers the empty value of its result), so a missing filling is never silent.
//
//   struct RQGeocoderSeam : platform::SeamHolder<RQGeocoderSeam> {
//       platform::Seam<void(Coordinate2D, Answer)> reverseGeocode { "RQGeocoderSeam.reverseGeocode" };
//   };
//   RQGeocoderSeam::shared().reverseGeocode = [](Coordinate2D at, Answer answer) { ... };   // start-up
//   RQGeocoderSeam::shared().reverseGeocode(pin, answer);       // unset: logged once, no answer
//   if (const auto& geocode = RQGeocoderSeam::shared().reverseGeocode) ...   // unset: logged too
//
// A holder lives in a shared instance, so every test starts with empty seams. Calls come from
// the main thread; the registry itself is thread-safe.

#include "platform/foundation/SharedInstances.h"

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

class SeamBase;

class SeamRegistry {
public:
    // Registers a way to make a holder of seams, so that listing finds seams nobody touched yet.
    static bool addHolder(void (*make)());
    // Every seam of every holder this program links (holders made as needed), by name; and those
    // of them still empty.
    static std::vector<std::string> allSeams();
    static std::vector<std::string> unsetSeams();

    // An empty seam was called: its name is logged the first time in this run, and the handler
    // for testing, when one is set, is told every time.
    static void reachedUnset(const char* name);
    // Forgets which names were logged and sets the handler (none: only the log).
    static void resetForTesting(std::function<void(const std::string& name)> reachedUnsetHandler);

private:
    friend class SeamBase;
    static void add(SeamBase*);
    static void remove(SeamBase*);
};

class SeamBase {
public:
    SeamBase(const SeamBase&) = delete;
    SeamBase& operator=(const SeamBase&) = delete;

    const char* name() const { return m_name; }
    virtual bool isSet() const = 0;

protected:
    explicit SeamBase(const char* name)
        : m_name(name)
    {
        SeamRegistry::add(this);
    }
    virtual ~SeamBase() { SeamRegistry::remove(this); }
    void reachedUnset() const { SeamRegistry::reachedUnset(m_name); }

private:
    const char* m_name;
};

template <class Signature>
class Seam;

template <class R, class... A>
class Seam<R(A...)> final : public SeamBase {
public:
    using Function = std::function<R(A...)>;

    // `name` is a literal: "Holder.member".
    explicit Seam(const char* name)
        : SeamBase(name)
    {
    }

    // Fills the seam (nullptr empties it). A seam itself is never taken as a function: asking
    // whether it could be would instantiate the signature's types where they may still be only
    // declared.
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Seam>) && std::is_constructible_v<Function, F>
    Seam& operator=(F&& function)
    {
        m_function = Function(std::forward<F>(function));
        return *this;
    }

    // Without logging: for the registry, installers and tests.
    bool isSet() const override { return static_cast<bool>(m_function); }
    const Function& function() const { return m_function; }

    // A caller's test before it calls: false when empty, after reporting the seam as reached.
    explicit operator bool() const
    {
        if (!m_function)
            reachedUnset();
        return static_cast<bool>(m_function);
    }
    // Empty: reported, and the empty value of R.
    R operator()(A... arguments) const
    {
        if (!m_function) {
            reachedUnset();
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R {};
        }
        return m_function(std::forward<A>(arguments)...);
    }

private:
    Function m_function;
};

// The base of a struct of seams: its shared instance, which the registry can make.
template <class T>
class SeamHolder {
public:
    static T& shared()
    {
        static_cast<void>(&s_registered);
        return *SharedInstances::get<T>();
    }

private:
    static inline const bool s_registered = SeamRegistry::addHolder([] { shared(); });
};

} // namespace platform
