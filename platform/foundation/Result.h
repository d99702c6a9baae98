#pragma once

// The outcome of an operation that can fail in an expected way: a value, or a platform::Error
// that says what went wrong and where. Programmer errors still throw; failures that callers see
// asynchronously still travel through their callbacks. A Result is [[nodiscard]], so a failure
// cannot be dropped by accident.
//
//   platform::Result<Json> readSettings(const std::filesystem::path& file)
//   {
//       auto text = readFile(file);
//       if (!text)
//           return text.error().withContext("reading settings");
//       return parseJson(*text);
//   }
//
//   auto settings = readSettings(path);
//   if (!settings) {
//       logError(settings.error());
//       return;
//   }
//   use(*settings);

#include "platform/foundation/Error.h"

#include <cassert>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

// The domain of failures that our own code reports (files, parsing, storage).
inline constexpr const char* kPlatformErrorDomain = "TavoPlatformErrorDomain";

// Codes of kPlatformErrorDomain.
enum PlatformErrorCode : long {
    kPlatformErrorIO = 1,        // A file could not be read, written or renamed.
    kPlatformErrorMalformed = 2, // Input did not parse, or went beyond a bound (depth, size, range).
    kPlatformErrorNotFound = 3,  // The thing asked for does not exist.
    kPlatformErrorDamaged = 4,   // Stored data failed its check and was set aside.
    kPlatformErrorUnavailable = 5, // A service the operation needs is not there.
};

// An error of kPlatformErrorDomain with a text that says what failed.
inline Error platformError(long code, std::string description)
{
    return Error { kPlatformErrorDomain, code, std::move(description), {} };
}

// The same error with "context: " before its text, as it travels up through callers.
inline Error withContext(Error error, const std::string& context)
{
    error.localizedDescription = error.localizedDescription.empty()
        ? context
        : context + ": " + error.localizedDescription;
    return error;
}

template <class T>
class [[nodiscard]] Result {
public:
    using ValueType = T;

    Result(T value) : m_storage(std::in_place_index<0>, std::move(value)) { }
    Result(Error error) : m_storage(std::in_place_index<1>, std::move(error)) { }

    bool hasValue() const { return m_storage.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T& value() &
    {
        requireValue();
        return std::get<0>(m_storage);
    }
    const T& value() const&
    {
        requireValue();
        return std::get<0>(m_storage);
    }
    T&& value() &&
    {
        requireValue();
        return std::get<0>(std::move(m_storage));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <class U>
    T valueOr(U&& fallback) const&
    {
        return hasValue() ? std::get<0>(m_storage) : static_cast<T>(std::forward<U>(fallback));
    }

    const Error& error() const
    {
        if (hasValue())
            throw std::logic_error("Result::error() on a result that holds a value");
        return std::get<1>(m_storage);
    }

private:
    void requireValue() const
    {
        if (!hasValue())
            throw std::logic_error("Result::value() on a failure: " + std::get<1>(m_storage).localizedDescription);
    }

    std::variant<T, Error> m_storage;
};

// Success or failure with nothing to hand back.
template <>
class [[nodiscard]] Result<void> {
public:
    using ValueType = void;

    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) { }

    static Result success() { return {}; }

    bool hasValue() const { return !m_failed; }
    explicit operator bool() const { return hasValue(); }

    const Error& error() const
    {
        if (!m_failed)
            throw std::logic_error("Result::error() on a success");
        return m_error;
    }

private:
    Error m_error;
    bool m_failed { false };
};

} // namespace platform
