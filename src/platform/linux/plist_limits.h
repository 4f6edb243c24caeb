#pragma once

#include <QByteArray>

namespace platform::linux_impl {

// libplist builds its tree by recursion and makes a fresh copy of an object at
// each reference to it. A hostile file (bundles are anyone's to install) can
// then crash or stall the program: containers nested a hundred thousand deep
// overflow the stack, and a binary list of a few hundred bytes whose arrays
// each refer twice to the next one expands to billions of nodes.
// Nesting deeper than this is refused before parsing...
constexpr int kMaxPlistDepth = 512;
// ...and so is a binary list whose references expand to more nodes than this.
constexpr qint64 kMaxPlistNodes = 1'000'000;

// Whether libplist may be handed these bytes: true when they stay within both
// limits. A binary list whose object table cannot be followed, or whose
// references loop, is refused too; libplist would refuse it as well.
bool PlistWithinLimits(const QByteArray& bytes);

} // namespace platform::linux_impl
