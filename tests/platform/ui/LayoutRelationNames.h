#pragma once

// Short names of the layout relations, for the tests' tables of constraints.

#include "platform/ui/LayoutSolver.h"

inline constexpr platform::LayoutRelation EQ = platform::LayoutRelation::Equal;
inline constexpr platform::LayoutRelation LE = platform::LayoutRelation::LessThanOrEqual;
inline constexpr platform::LayoutRelation GE = platform::LayoutRelation::GreaterThanOrEqual;
