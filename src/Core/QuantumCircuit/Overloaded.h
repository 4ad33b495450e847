#pragma once

namespace Vantor3 {

// Combines lambdas into one visitor for std::visit, one overload per alternative.
template <typename... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
template <typename... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

}  // namespace Vantor3
