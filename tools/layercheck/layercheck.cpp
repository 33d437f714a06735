/*
 * Turns a text description of build targets into findings about links, includes and folders that
 * break the layering. ReadDescription parses the records, and Check hands the result to a Checker,
 * whose three passes append plain text lines to one shared report that is sorted at the end. The
 * passes identify targets by their position in the description and files by their path relative to
 * the root, written with "/". Names go through Resolve and files through Owner, so the passes
 * agree on what belongs to whom. The source tree is read from disk during the passes, not while
 * parsing.
 */
#include "tools/layercheck/layercheck.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace zr5::layers {
namespace {

namespace fs = std::filesystem;

// Splits at runs of whitespace, so a blank line gives an empty vector and a field can't itself
// contain a blank.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Brings a folder to the form Within compares: "src//" becomes "src", and both "." and "./" become
// the empty root folder. The loop leaves the last character alone, so "/" stays "/".
std::string Trimmed(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder == ".") folder.clear();
  return folder;
}

bool IsCode(const fs::path& file) {
  const std::string ext = file.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

// "dir/x.h" lies in the folder "dir" (or in the root, the empty folder).
bool Within(std::string_view file, std::string_view folder) {
  if (folder.empty()) return true;
  // The length test comes first because it makes the read of file[folder.size()] valid. The slash
  // test keeps look-alikes apart: for the folder "core", "core2/a.h" has a '2' at position 4 and
  // is not inside.
  return file.size() > folder.size() && file.compare(0, folder.size(), folder) == 0 &&
         file[folder.size()] == '/';
}

// The quoted includes of a file, with their line numbers.
std::vector<std::pair<int, std::string>> QuotedIncludes(const fs::path& file) {
  std::vector<std::pair<int, std::string>> found;
  // A file that can't be opened fails the first getline and so has no includes; no error is
  // raised.
  std::ifstream in(file);
  std::string line;
  // Works on single lines and evaluates no conditions, so includes in both branches of an #if are
  // returned.
  for (int number = 1; std::getline(in, line); ++number) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') continue;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
    const std::size_t open = line.find('"', at + 7);
    // Only blanks may stand between the keyword and the quote. This drops an angle-bracket include
    // with a quoted word later on its line, and also include_next, where '_' follows the seven
    // letters.
    if (open == std::string::npos || line.find_first_not_of(" \t", at + 7) != open) continue;
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string::npos) continue;
    found.emplace_back(number, line.substr(open + 1, close - open - 1));
  }
  return found;
}

class Checker {
 public:
  // Keeps a reference to the description, which must outlive the checker. When two targets list
  // the same source, emplace leaves it with the first.
  Checker(const Description& description, const Options& options) : d_(description), options_(options) {
    for (std::size_t i = 0; i < d_.targets.size(); ++i) {
      index_[d_.targets[i].name] = i;
      for (const std::string& source : d_.targets[i].sources) sourceOwner_.emplace(source, i);
    }
  }

  Report Run() {
    CheckLinks();
    CheckIncludes();
    CheckFolders();
    // std::unique removes only neighbouring duplicates, so the sort has to come before it.
    std::sort(report_.findings.begin(), report_.findings.end());
    report_.findings.erase(std::unique(report_.findings.begin(), report_.findings.end()),
                           report_.findings.end());
    // Moves the report out, so a Checker is good for one Run.
    return std::move(report_);
  }

 private:
  // A linked name as a described target, or none (a third-party target).
  std::optional<std::size_t> Resolve(const std::string& name) const {
    // An alias is followed for one step and takes precedence over a target of the same name.
    auto alias = d_.aliases.find(name);
    auto it = index_.find(alias == d_.aliases.end() ? name : alias->second);
    if (it == index_.end()) return std::nullopt;
    return it->second;
  }

  // Keeps the order in which the links were written, and drops unresolved names, a link to itself
  // and repeats, such as a target linked by both name and alias.
  std::vector<std::size_t> DirectDeps(std::size_t t) const {
    std::vector<std::size_t> deps;
    for (const std::string& name : d_.targets[t].deps)
      if (auto dep = Resolve(name);
          dep && *dep != t && std::find(deps.begin(), deps.end(), *dep) == deps.end())
        deps.push_back(*dep);
    return deps;
  }

  // Everything `t` links, directly or through what it links.
  const std::set<std::size_t>& Reach(std::size_t t) {
    auto cached = reach_.find(t);
    if (cached != reach_.end()) return cached->second;
    // The reference stays valid while later calls add entries, because std::map doesn't move its
    // elements.
    std::set<std::size_t>& reached = reach_[t];
    std::vector<std::size_t> todo = DirectDeps(t);
    while (!todo.empty()) {
      const std::size_t next = todo.back();
      todo.pop_back();
      // A target already reached is not expanded again, which is what ends the loop when links
      // form a cycle. In a cycle, `t` ends up in its own set.
      if (!reached.insert(next).second) continue;
      for (std::size_t dep : DirectDeps(next)) todo.push_back(dep);
    }
    return reached;
  }

  // The target a file of the tree belongs to, or none.
  std::optional<std::size_t> Owner(const std::string& file) const {
    if (auto it = sourceOwner_.find(file); it != sourceOwner_.end()) return it->second;
    std::optional<std::size_t> best;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < d_.targets.size(); ++i) {
      for (const std::string& folder : d_.targets[i].folders) {
        if (!Within(file, folder)) continue;
        // The test for no match yet is needed because the root folder has length 0 and could never
        // be longer than bestLength. With the folders "a" and "a/b", "a/b/x.h" goes to the second,
        // 3 characters against 1.
        const bool longer = !best || folder.size() > bestLength;
        // On equal folders the target described first wins, except that a library replaces a
        // program.
        const bool libraryOnTie =
            best && folder.size() == bestLength && d_.targets[*best].executable && !d_.targets[i].executable;
        if (longer || libraryOnTie) {
          best = i;
          bestLength = folder.size();
        }
      }
    }
    return best;
  }

  std::string RankText(std::size_t t) const {
    const Target& target = d_.targets[t];
    return target.name + (target.rank ? " (layer " + target.rank->Text() + ")" : "");
  }

  void CheckLinks() {
    for (std::size_t t = 0; t < d_.targets.size(); ++t) {
      for (std::size_t dep : DirectDeps(t)) {
        const auto& from = d_.targets[t].rank;
        const auto& to = d_.targets[dep].rank;
        // Ranks compare by layer, then by place: 6.3 linking 6.4 is upward, 6.4 linking 6.3 is
        // not, and equal ranks pass. A target without a rank is never part of an upward link.
        if (from && to && *to > *from)
          report_.findings.push_back("upward link: " + RankText(t) + " links " + RankText(dep));
      }
    }
    // Cycles, by a depth-first walk that reports each back edge with the path that closes it.
    std::vector<int> state(d_.targets.size(), 0);  // 0 new, 1 on the path, 2 done
    std::vector<std::size_t> path;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(std::size_t)> visit = [&](std::size_t t) {
      state[t] = 1;
      path.push_back(t);
      for (std::size_t dep : DirectDeps(t)) {
        if (state[dep] == 1) {
          std::string cycle;
          // The cycle starts where `dep` stands on the path, not at the root of the walk: with the
          // path a, b, c and a link from c to b, the text is "b -> c -> b".
          for (auto it = std::find(path.begin(), path.end(), dep); it != path.end(); ++it)
            cycle += d_.targets[*it].name + " -> ";
          report_.findings.push_back("link cycle: " + cycle + d_.targets[dep].name);
        } else if (state[dep] == 0) {
          visit(dep);
        }
      }
      // Leaving the path and being marked done go together. State 1 must mean "on the current
      // path", or two routes to the same library would look like a cycle.
      path.pop_back();
      state[t] = 2;
    };
    for (std::size_t t = 0; t < d_.targets.size(); ++t)
      if (state[t] == 0) visit(t);
  }

  // The files of the target: its sources and the code files under its folders that belong to it.
  std::vector<std::string> Files(std::size_t t) const {
    // The set gives a fixed order and holds a listed source once even if the folder walk finds it
    // again. Listed sources are taken whatever their extension.
    std::set<std::string> files(d_.targets[t].sources.begin(), d_.targets[t].sources.end());
    for (const std::string& folder : d_.targets[t].folders) {
      std::error_code ec;
      const fs::path base = d_.root / folder;
      // With the error code, a missing or unreadable folder ends the walk instead of throwing.
      for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || !IsCode(it->path())) continue;
        const std::string relative = it->path().lexically_relative(d_.root).generic_string();
        // Files under a deeper folder of another target, or listed as its source, are left to that
        // target.
        if (Owner(relative) == t) files.insert(relative);
      }
    }
    return {files.begin(), files.end()};
  }

  // The include as a file of the tree (relative to the root), or none when it names no file there.
  std::optional<std::string> ResolveInclude(const std::string& including, const std::string& include) const {
    std::error_code ec;
    for (const fs::path& candidate : {d_.root / include, (d_.root / including).parent_path() / include}) {
      if (!fs::is_regular_file(candidate, ec)) continue;
      // Normalizing gives the spelling Owner compares: "../y.h" included from "a/b/x.cpp" becomes
      // "a/y.h".
      const fs::path relative = candidate.lexically_normal().lexically_relative(d_.root);
      const std::string text = relative.generic_string();
      // An existing file outside the root counts as none.
      if (text.empty() || text.starts_with("..")) return std::nullopt;
      return text;
    }
    return std::nullopt;
  }

  // Matches whole folder names only: "core/detail/x.h" is a detail, "core/mydetail/x.h" is not.
  static bool IsDetail(const std::string& file) {
    return file.starts_with("detail/") || file.find("/detail/") != std::string::npos;
  }

  void CheckIncludes() {
    for (std::size_t t = 0; t < d_.targets.size(); ++t) {
      const Target& target = d_.targets[t];
      std::set<std::size_t> used;
      for (const std::string& file : Files(t)) {
        ++report_.files;
        for (const auto& [line, include] : QuotedIncludes(d_.root / file)) {
          const std::optional<std::string> header = ResolveInclude(file, include);
          if (!header) continue;
          // Only includes that resolve inside the tree are counted.
          ++report_.includes;
          const std::string where = file + ":" + std::to_string(line) + " includes " + *header;
          const std::optional<std::size_t> owner = Owner(*header);
          if (!owner) {
            report_.findings.push_back("undeclared: " + where + ", which belongs to no library");
            continue;
          }
          if (*owner == t) continue;
          // Recorded before the checks below, so a link whose include is refused isn't reported as
          // unused as well.
          used.insert(*owner);
          const Target& other = d_.targets[*owner];
          // A wrong-way include gets this finding alone, whether or not the library is linked. The
          // detail check further down is separate and can add a second finding for the same line.
          if (target.rank && other.rank && *other.rank > *target.rank) {
            report_.findings.push_back("wrong way: " + where + " of " + RankText(*owner) + " from " +
                                       RankText(t));
          } else if (!Reach(t).count(*owner)) {
            report_.findings.push_back("undeclared: " + where + " of " + other.name + ", which " +
                                       target.name + " does not link");
          }
          if (options_.privateDetail && IsDetail(*header))
            report_.findings.push_back("private: " + where + ", a detail of " + other.name);
        }
      }
      // A library that only gathers others (zr5::engine) has no includes of its own to account for.
      const bool gathersItself = target.folders.empty() && target.sources.empty();
      for (std::size_t dep : gathersItself ? std::vector<std::size_t>{} : DirectDeps(t)) {
        if (used.count(dep)) continue;
        // A library without folders of its own only gathers others: it is used when one of them is.
        const bool gathers = d_.targets[dep].folders.empty() && d_.targets[dep].sources.empty();
        bool throughIt = false;
        // Looks one link deep: if the gathering library links x and this target includes a header
        // of x, the link to the gathering library counts as used.
        if (gathers)
          for (std::size_t inner : DirectDeps(dep)) throughIt = throughIt || used.count(inner) > 0;
        if (!throughIt)
          report_.findings.push_back("unused link: " + target.name + " links " + d_.targets[dep].name +
                                     " but includes none of its headers");
      }
    }
  }

  // A folder, with its sub-folders, holds the files of libraries of one layer, so that a file's folder
  // tells its layer. The places of a chained layer may share a folder.
  void CheckFolders() {
    const auto parent = [](const std::string& path) {
      const std::size_t slash = path.rfind('/');
      return slash == std::string::npos ? std::string() : path.substr(0, slash);
    };
    // Keyed by the layer without its place, so 6.3 and 6.4 fall together. The inner map keeps one
    // library for each layer, the first met, and lists them from low to high.
    std::map<std::string, std::map<int, std::size_t>> layers;  // folder -> layer -> a library of it
    for (std::size_t t = 0; t < d_.targets.size(); ++t) {
      const std::optional<Rank>& rank = d_.targets[t].rank;
      if (!rank) continue;
      for (const std::string& file : Files(t))
        for (std::string folder = parent(file); !folder.empty(); folder = parent(folder))
          layers[folder].emplace(rank->layer, t);
    }
    for (const auto& [folder, byLayer] : layers) {
      // With "core/a.h" in layer 1 and "core/net/b.h" in layer 3, "core" is mixed and "core/net"
      // is not.
      if (byLayer.size() < 2) continue;
      std::string libraries;
      for (const auto& [layer, t] : byLayer) libraries += (libraries.empty() ? "" : ", ") + RankText(t);
      report_.findings.push_back("mixed folder: " + folder + " holds files of " + libraries);
    }
  }

  const Description& d_;
  Options options_;
  Report report_;
  std::map<std::string, std::size_t> index_;
  std::map<std::string, std::size_t> sourceOwner_;
  // Filled by Reach on demand. The entries never go stale because the description is const here.
  std::map<std::size_t, std::set<std::size_t>> reach_;
};

// "6" or "6.3": whole numbers of digits only.
std::optional<Rank> ParseRank(const std::string& text) {
  const auto number = [](std::string_view digits) -> std::optional<int> {
    // At most six digits keeps std::stoi within the range of int, so it can't throw.
    if (digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    return std::stoi(std::string(digits));
  };
  const std::size_t dot = text.find('.');
  const auto layer = number(std::string_view(text).substr(0, dot));
  if (!layer) return std::nullopt;
  if (dot == std::string::npos) return Rank{*layer, 0};
  // The rest after the first dot must be a number too, so "6." and "6.3.1" are refused, while
  // "6.0" equals "6".
  const auto sub = number(std::string_view(text).substr(dot + 1));
  if (!sub) return std::nullopt;
  return Rank{*layer, *sub};
}

}  // namespace

std::string Rank::Text() const {
  return sub == 0 ? std::to_string(layer) : std::to_string(layer) + "." + std::to_string(sub);
}

Description ReadDescription(std::istream& in) {
  Description d;
  std::map<std::string, std::size_t> index;
  std::string line;
  // Callers must have checked that w[1] exists. The reference points into d.targets and must be
  // used before another target is added.
  auto target = [&](const std::vector<std::string>& w, int number) -> Target& {
    auto it = index.find(w[1]);
    if (it == index.end())
      throw std::runtime_error("line " + std::to_string(number) + ": " + w[1] + " was not declared before");
    return d.targets[it->second];
  };
  for (int number = 1; std::getline(in, line); ++number) {
    const std::vector<std::string> w = Words(line);
    if (w.empty() || w[0].starts_with("#")) continue;
    const std::string& kind = w[0];
    // Checks the field count for each kind, which lets the branches below index `w` freely. A dep
    // record may name no links at all.
    const bool known = (kind == "root" && w.size() == 2) ||
                       ((kind == "library" || kind == "executable") && w.size() == 3) ||
                       ((kind == "folder" || kind == "source" || kind == "alias") && w.size() == 3) ||
                       (kind == "dep" && w.size() >= 2);
    if (!known) throw std::runtime_error("line " + std::to_string(number) + ": not a record: " + line);
    if (kind == "root") {
      d.root = w[1];
    } else if (kind == "library" || kind == "executable") {
      if (index.count(w[1]))
        throw std::runtime_error("line " + std::to_string(number) + ": " + w[1] + " twice");
      Target t;
      t.name = w[1];
      t.executable = kind == "executable";
      // With "-" the rank stays empty, which takes the target out of all rank comparisons and of
      // the folder check.
      if (w[2] != "-") {
        t.rank = ParseRank(w[2]);
        if (!t.rank)
          throw std::runtime_error("line " + std::to_string(number) + ": the layer is no number: " + w[2]);
      }
      // The index is taken before push_back, when the size is the position the new target will
      // get.
      index[t.name] = d.targets.size();
      d.targets.push_back(std::move(t));
    } else if (kind == "folder") {
      target(w, number).folders.push_back(Trimmed(w[2]));
    } else if (kind == "source") {
      target(w, number).sources.push_back(w[2]);
    } else if (kind == "dep") {
      Target& t = target(w, number);
      // Appends, so the links of a target may be spread over several records.
      t.deps.insert(t.deps.end(), w.begin() + 2, w.end());
    } else {
      // The aliased target isn't looked up here, so an alias may precede its target. A repeated
      // alias takes the last value.
      d.aliases[w[1]] = w[2];
    }
  }
  if (d.root.empty()) throw std::runtime_error("the description names no root");
  return d;
}

Report Check(const Description& description, const Options& options) {
  return Checker(description, options).Run();
}

}  // namespace zr5::layers
