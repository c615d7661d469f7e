#pragma once

#include <string>
#include <utility>
#include <variant>

namespace lumivane {

// What went wrong, in broad strokes; callers branch on it rarely, people read the message.
enum class ErrorKind {
    badInput,     // a document, file or request that cannot be understood
    io,           // the file system refused
    notFound,
    cancelled,
    unsupported,
    failed,       // anything else
};

struct Error {
    ErrorKind kind = ErrorKind::failed;
    std::string message;  // a plain sentence, fit to show a person
};

// Either a value or an Error. Functions that can fail return this; exceptions never cross a layer.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return error_; }

private:
    Error error_;
    bool failed_ = false;
};

inline Error makeError(ErrorKind kind, std::string message) { return Error{kind, std::move(message)}; }

}  // namespace lumivane
