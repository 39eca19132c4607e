// A value, or the text of why there is none. The model's functions return
// this instead of throwing, so that a caller (the emulator answering a
// script) can pass the text on unchanged.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vantorel::model {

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
    const T* operator->() const { return &value(); }

    // Only when !ok().
    const std::string& error() const { return std::get<1>(content_).message; }
    Failure failure() const { return std::get<1>(content_); }

private:
    std::variant<T, Failure> content_;
};

}  // namespace vantorel::model
