#pragma once

// The C library's heap gives every large block a mapping of its own, which goes back to the
// system as soon as the block is freed. By default it raises that threshold to the size of
// any mapped block freed: a memo's load frees the file's bytes, and the editor's arrays, which
// grow while the text goes in, then come from the heap, where the ones outgrown stay counted
// against the program (6 to 15 MB with a 10 MB memo). Call once, before the first large block.
namespace LargeBlocks {

inline constexpr int MappedFromBytes = 256 << 10;

void MapEachApart();

} // namespace LargeBlocks
