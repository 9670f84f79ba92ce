// The techniques of step 4, "expert": basic fish, XY-wing and XYZ-wing,
// X-chains and XY-chains (see technique.h), each found on a board as it
// stands, as a Step that strikes at least one candidate (never placed here:
// the board performs it).
//
// Each finder returns the first instance in its fixed order, the one that a
// plain scan of the definition finds first:
// - fish of size k: symbols in alphabet order; rows as base lines before
//   columns; sets of k base lines in lexicographic order. A base line is one
//   where the symbol has two to k places; the k lines must hold them in
//   exactly k cover lines, from which the symbol is struck outside the base.
// - XY-wing: pivots (cells of two candidates) in cell order, then pairs of
//   pincers {A, B}, A before B in cell order, among the cells of two
//   candidates that see the pivot.
// - XYZ-wing: pivots of three candidates in cell order, then pincers as above.
// - chains: the shortest first (links for X-chains, cells for XY-chains),
//   then by symbol (X-chains), first cell, opening symbol (XY-chains), last
//   cell. A chain is the shortest alternating walk from its first cell to its
//   last (a walk may pass a cell twice: the inference holds link by link,
//   whatever the cells); chains longer than the bound are not looked for.
//
// The bounds on chains were chosen by measurement (bench/NOTES.md, "The
// bounds of X-chains and XY-chains"): on 20 "expert" puzzles made with
// chains of any length, the chains taken were 3 to 13 links long (X-chains)
// and 4 to 8 cells (XY-chains), and the bounds below finish every one of
// them; a stalled search costs the same with longer bounds (the walks reach
// every cell they can within about 9 links), but a longer chain is one a
// person can hardly follow.
#pragma once

#include <optional>

#include "board.h"
#include "step.h"

namespace mosalix::puzzle {

// The longest chains looked for: links of an X-chain (odd, at least 3),
// cells of an XY-chain (at least 3).
inline constexpr int kXChainLinks = 13;
inline constexpr int kXYChainCells = 10;

std::optional<Step> FindFish(const Board& board, int size);  // 2 X-wing, 3 swordfish, 4 jellyfish
std::optional<Step> FindXYWing(const Board& board);
std::optional<Step> FindXYZWing(const Board& board);
std::optional<Step> FindXChain(const Board& board, int maxLinks = kXChainLinks);
std::optional<Step> FindXYChain(const Board& board, int maxCells = kXYChainCells);

// The first step of the techniques of step 4 in their order of difficulty
// (technique.h), without its sentence; nothing on a broken board.
std::optional<Step> FindExpertStep(const Board& board);

}  // namespace mosalix::puzzle
