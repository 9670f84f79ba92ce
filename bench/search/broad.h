// The broad benchmark of the complete solver: classes of grids made the ways
// people and programs make them, each grid drawn from its class and index
// alone, so that the set is made again, the same, on any machine.
//
// The near-minimal puzzles take minutes each (hundreds of searches decide
// which givens can go), so the grids are kept in a cache folder outside the
// repository, one .sdk file each, written once made: an interrupted
// generation goes on where it stopped.
//
// Index parity splits every class: even indices are the tuning part, odd
// ones the measuring part, which no setting of the solver may be chosen on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search.h"

namespace mosalix::bench {

using search::Cells;

struct GridClass {
  std::string_view name;
  std::string_view how;  // how a grid of the class is made, for the report
};

// The classes, in the order of the report.
const std::vector<GridClass>& BroadClasses();
const GridClass* FindClass(std::string_view name);

enum class Part { Tune, Measure };
constexpr Part PartOf(int index) { return index % 2 == 0 ? Part::Tune : Part::Measure; }
constexpr std::string_view PartName(Part part) { return part == Part::Tune ? "tune" : "measure"; }

struct BroadGrid {
  std::string name;  // "<class>-<index, two digits>"
  std::string_view cls;
  int index = 0;
  Cells givens{};
  std::optional<Cells> solution;  // one solution, when the making knows one
};

std::string GridName(std::string_view cls, int index);

// Counts of what the making of a grid cost.
struct MakeStats {
  int oracleCalls = 0;      // searches that decided whether a given can go
  int oracleUndecided = 0;  // of them, stopped by the budget: the given stays
  int removed = 0;          // givens the searches let go (none: the grid is drawn again)
  int fullGrids = 0;        // full grids drawn
  std::uint64_t conflicts = 0;
  double seconds = 0;
};

class BroadCache {
 public:
  // `digBudget`: the conflicts each search of the near-minimal digs may
  // take. A grid made with another budget is another grid: the folder
  // holds one subfolder per budget.
  BroadCache(std::filesystem::path folder, std::uint64_t digBudget);

  // The grid, read from the cache or made and written there. A derived
  // class reads (or makes) the grid it starts from. Safe to call from
  // several threads for different grids.
  BroadGrid Get(std::string_view cls, int index, MakeStats* stats = nullptr);
  bool Has(std::string_view cls, int index) const;
  // True when making the grid would dig a near-minimal puzzle (minutes of
  // searches): a near-minimal one not in the cache, or one derived from it.
  bool NeedsDig(std::string_view cls, int index) const;
  // Called now and then while a dig goes on: the grid's name, its givens so far, the cells tried.
  void SetProgress(std::function<void(const std::string&, int, int, const MakeStats&)> progress) {
    progress_ = std::move(progress);
  }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  BroadGrid Make(std::string_view cls, int index, MakeStats& stats);
  std::optional<BroadGrid> Read(std::string_view cls, int index) const;
  void Write(const BroadGrid& grid) const;

  std::filesystem::path folder_;
  std::uint64_t digBudget_;
  std::function<void(const std::string&, int, int, const MakeStats&)> progress_;
};

// The default budget of the digs (see bench/NOTES.md for how it was chosen).
inline constexpr std::uint64_t kDigBudget = 30000;

// A short fingerprint of a grid's givens (FNV-1a, 64 bits), for the list of
// the grids the figures were taken on.
std::uint64_t Fingerprint(const Cells& cells);

int CountGivens(const Cells& cells);

// Reads an .sdk file; nothing when it cannot be read or is not complete.
std::optional<Cells> ReadSdk(const std::filesystem::path& path);
// Writes it (CR LF line ends), through a temporary file renamed into place.
void WriteSdk(const std::filesystem::path& path, const Cells& cells);

}  // namespace mosalix::bench
