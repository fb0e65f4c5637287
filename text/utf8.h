// Checking UTF-8 byte sequences (the command line's input and the service's
// replies). Nothing here fails.
#pragma once

#include <cstddef>
#include <string_view>

// True when `bytes` is well-formed UTF-8: no overlong form, no surrogate, no
// code point above U+10FFFF, no sequence cut short.
[[nodiscard]] bool IsValidUtf8(std::string_view bytes);

// The 0-based offset of the first byte that is not part of a well-formed
// sequence; the size of `bytes` when all of it is well-formed.
[[nodiscard]] std::size_t ValidUtf8Prefix(std::string_view bytes);

// The length of the ill-formed part at the start of `bytes`, which must not
// start with a well-formed sequence: the bytes that begin a sequence by the
// rules above before it breaks or the text ends, or else one byte; 0 for no
// bytes. Each such part reads as one U+FFFD.
[[nodiscard]] std::size_t IllFormedUtf8Length(std::string_view bytes);
