// A value, or the text of why there is none. Functions of the host's stack
// and of the model return this instead of throwing or printing, so that
// whoever called them decides what the text becomes (a reply to a script,
// a line on stderr and an exit code).
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vantorel {

struct Failure {
    std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <typename T>
class Result {
public:
    Result(T value) : content_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : content_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return content_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return std::get<0>(content_); }
    T& value() & { return std::get<0>(content_); }
    T&& value() && { return std::get<0>(std::move(content_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    // Only when !ok().
    const std::string& error() const { return std::get<1>(content_).message; }
    Failure failure() const { return std::get<1>(content_); }

private:
    std::variant<T, Failure> content_;
};

// Done, or why not.
template <>
class Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    // Only when !ok().
    const std::string& error() const { return failure_.message; }
    Failure failure() const { return failure_; }

private:
    Failure failure_;
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace vantorel
