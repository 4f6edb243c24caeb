#pragma once

#include <QByteArray>

namespace platform::linux_impl {

// libplist builds its tree by recursion and makes a fresh copy of an object at
// each reference to it. A hostile file (bundles are anyone's to install) can
// then crash or stall the program: containers nested a hundred thousand deep
// overflow the stack, a binary list of a few hundred bytes whose arrays each
// refer twice to the next one expands to billions of nodes, and one of a few
// kilobytes whose arrays refer again and again to one large data object
// expands to gigabytes. Lists past any of these limits are refused before
// parsing; together they keep a parsed list, and its conversion, within tens
// of megabytes.
// Nesting deeper than this...
constexpr int kMaxPlistDepth = 512;
// ...more nodes than this once every reference is expanded...
constexpr qint64 kMaxPlistNodes = 100'000;
// ...and more bytes of strings, keys and data than this, counted at every
// reference. An XML list holds no references: its size bounds its text.
constexpr qint64 kMaxPlistBytes = 4 * 1024 * 1024;

// The node and byte limits for one kind of file; the depth limit is the same
// for all.
struct PlistLimits {
    qint64 maxNodes = kMaxPlistNodes;
    qint64 maxBytes = kMaxPlistBytes;
};

// Whether libplist may be handed these bytes: true when they stay within the
// limits. Also refused: a binary list whose object table cannot be followed
// or whose references loop (libplist would refuse it as well), and one with
// a dictionary key holding a NUL, on which libplist's key getter aborts.
bool PlistWithinLimits(const QByteArray& bytes, const PlistLimits& limits = {});

} // namespace platform::linux_impl
