#pragma once
// The core's error model: a function that can fail returns Result<T>, a value or an
// Error whose message is the exact text the UI shows. Only the command edge turns an
// Error into a failed reply; nothing inside the core throws for an expected failure.
#include <cerrno>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace docs {

struct Error {
    std::string message;
    int errnum = 0;  // the OS error behind it, when there is one
};

// "No such file or directory (os error 2)": the form every OS failure takes in messages.
std::string os_error(int errnum);

inline Error fail(std::string message) { return Error{std::move(message)}; }
inline Error fail_os(int errnum) { return Error{os_error(errnum), errnum}; }
// "{context}: {os error}".
inline Error fail_os(const std::string& context, int errnum) { return Error{context + ": " + os_error(errnum), errnum}; }
// The same for the current errno.
inline Error fail_errno(const std::string& context) { return Error{context + ": " + os_error(errno), errno}; }

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}
    template <class U>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, Error> &&
                 !std::is_same_v<std::remove_cvref_t<U>, T>)
    Result(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const& { return std::get<1>(v_); }
    Error&& error() && { return std::get<1>(std::move(v_)); }

    T value_or(T other) const& { return ok() ? value() : std::move(other); }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    void value() const {}
    const Error& error() const& { return error_; }
    Error&& error() && { return std::move(error_); }

private:
    Error error_;
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace docs

// Unwraps a Result inside a function that itself returns a Result: the value, or an
// early return of the error. (A GNU statement expression, supported by GCC and Clang.)
#define TRY(...)                                                         \
    ({                                                                   \
        auto try_result_ = (__VA_ARGS__);                                \
        if (!try_result_.ok()) return std::move(try_result_).error();    \
        std::move(try_result_).value();                                  \
    })
