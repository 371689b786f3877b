#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace orv::core {

// A failure as a value: what failed (a Japanese sentence for the user), the path it concerns
// (empty when none) and the system's reason. Only a window turns it into a message box.
struct Failure {
    QString what;
    QString path;
    QString reason;
};

// Either a value or a Failure.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_v(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_v); }
    T& value() & { return std::get<0>(m_v); }
    T&& value() && { return std::get<0>(std::move(m_v)); }
    const Failure& failure() const { return std::get<1>(m_v); }

private:
    std::variant<T, Failure> m_v;
};

struct Done {};
using Status = Result<Done>;

inline Status success() {
    return Done{};
}

} // namespace orv::core
