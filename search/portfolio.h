// CountSolutions on several threads: a portfolio of searches of one grid,
// each in an order of the variables of its own, run side by side; the odd-
// numbered ones never restart. With nine searches, the last one is the
// CaDiCaL library's on the grid's CNF (cadical_search.h), when the CNF is
// small enough for it: it refutes some grids without solution, and proves
// some puzzles unique, in fewer conflicts than ours.
//
// One search of a hard grid may take a hundred times the conflicts of
// another search of the same grid in another order; running several cuts
// that long tail, and several cores run them at once. A search without
// restarts proves near-minimal puzzles unique in fewer conflicts, but
// stays lost for long on some grids with several solutions: the restarting
// search 0 covers those (bench/NOTES.md).
//
// There are as many searches as threads, from two (on one thread,
// CountSolutions runs one search that switches between restarts and none
// instead: two taking turns ran each at half the pace, bench/NOTES.md) to
// kMaxPortfolioSearches, all started at once. The answer never depends
// on timing. The searches advance in rounds, each round giving every search
// a fixed number of conflicts more (the first round is search 0's alone:
// a grid it decides there gets the single search's answer);
// after a round in which some search decided, the answer is that of the
// search with the lowest number among those that decided in it. The threads
// do not wait for one another at the end of a round: a search may run rounds
// ahead, and the rule above still picks the answer (a search runs on only
// while a decision of its own could come first). So the verdict is the
// grid's whatever the threads (the searches are complete); on a grid with
// several solutions, the two handed out are those the winning search found:
// the same on every machine for the same number of searches (9 and more
// threads alike). A search that finds one solution or
// none ends the portfolio at once: any other would give that same answer,
// the one solution included. Only a time limit or the stop flag, which end
// rounds part way, can change the answer.
//
// Our searches hand their units and short learned clauses to one another
// (exchange.h), each taking in what the others learned up to a lag behind
// its own count of conflicts, and waiting for a slower one to get there:
// what a search takes in, and so its answer, depends on counts alone, as
// above. Near-minimal puzzles are proved unique in fewer conflicts so.
// Those without restarts take nothing in before they have blocked a
// solution (portfolio.cpp). Once one has decided
// with several solutions, the searches that cannot come first any more
// run on while one that can does, for what it takes from them.
#pragma once

#include <chrono>

#include "search.h"
#include "singles.h"

namespace mosalix::search {

// The most searches a portfolio runs, one per thread. More searches cut the
// long tail of the grids with several solutions further (a 50 % random grid
// that two searches leave undecided for a minute, eight decide in seconds),
// but the proof that a puzzle has one solution takes about as long in any
// order: every search must reach the round where the first decides, so each
// search more costs a core's worth of work on such a grid. Hence one search
// per thread, the threads asked being cores (four searches on two cores took
// 2-3.5 times the single search's processor time on near-minimal puzzles),
// and a bound on the memory, about 12 MiB a search and up to 54 MiB on the
// longest grids (bench/NOTES.md). Nine: eight of ours and the library's.
inline constexpr int kMaxPortfolioSearches = 9;

// The searches of a portfolio on PortfolioThreads(threads) threads: as many
// (CountSolutions uses the portfolio from two on).
int PortfolioSearches(int threads);

// The search of CountSolutions (search.h) by the portfolio, on
// PortfolioThreads(limits.threads) threads, for givens without conflict that
// the singles left `singles` without finishing them (CountSolutions answers
// the other grids itself); `start` is when the call began. `limits.conflicts`
// bounds each search; `limits.progress` is called on the calling thread,
// about every 100 ms, with the conflicts of all the searches together. With
// several solutions, the outcome's stats are the work of the rounds, the
// same for the same number of searches: all of it for the searches numbered
// up to the one whose answer is taken, the rounds before the last for the others
// (which may be halted anywhere in it); with one solution or none, the work
// done until the first search decided, which depends on the threads' pace.
// Every solution handed out has passed IsSolution.
Outcome CountSolutionsPortfolio(const Cells& givens, const SinglesGrid& singles, const Limits& limits,
                                std::chrono::steady_clock::time_point start);

}  // namespace mosalix::search
