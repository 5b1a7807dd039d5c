// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A visitor for std::visit made of one lambda per alternative:
//   std::visit(Overloaded{[](const A &) {...}, [](const B &) {...}}, v);
template<typename... Lambdas>
struct Overloaded : Lambdas...
{
    using Lambdas::operator()...;
};
template<typename... Lambdas>
Overloaded(Lambdas...) -> Overloaded<Lambdas...>;
