#pragma once
// The include check: every file of a zr5 library (or program) may include headers of its own library and of
// the libraries it links, directly or through them, and never of a library in a higher layer. The build
// describes its libraries (cmake/layers.cmake); the check reads that description and the sources.
//
// The description is plain text, one record per line, fields separated by blanks:
//
//   root <absolute source folder>
//   library <target> <rank or ->          a library and its layer (- for one outside the layers)
//   executable <target> <rank or ->       a program, checked like a library; it offers no headers
//   folder <target> <folder>              a folder (relative to the root) whose files belong to the target
//   source <target> <file>                a file of the target, wherever it lies
//   dep <target> <name>...                the names the target links (third-party names are ignored)
//   alias <name> <target>                 an alias of a target ("zr5::core zr5_core")
//
// A file belongs to the target that lists it as a source, else to the target with the longest folder that
// holds it (a library before a program on equal folders).

#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zr5::layers {

// A layer, with its place in the layer when the layer is an ordered chain of libraries: "6" is {6, 0},
// "6.3" is {6, 3}, below "6.4" and above "6" and "6.2". A library may link and include libraries of its
// own rank or a lower one.
struct Rank {
  int layer = 0;
  int sub = 0;
  auto operator<=>(const Rank&) const = default;
  // "6", or "6.3" with a place.
  std::string Text() const;
};

struct Target {
  std::string name;
  bool executable = false;
  std::optional<Rank> rank;
  std::vector<std::string> folders;  // relative to the root, without a trailing "/"
  std::vector<std::string> sources;  // relative to the root
  std::vector<std::string> deps;     // as written: names, aliases, third-party targets
};

struct Description {
  std::filesystem::path root;
  std::vector<Target> targets;
  std::map<std::string, std::string> aliases;
};

// Reads a description; std::runtime_error naming the line for a record it does not know or a target that
// was not declared first.
Description ReadDescription(std::istream& in);

struct Options {
  // Also refuse an include of another library's "detail/" header: private helpers stay in their library.
  bool privateDetail = false;
};

struct Report {
  // One line per finding, in a stable order; none when the tree keeps its layers.
  std::vector<std::string> findings;
  std::size_t files = 0;
  std::size_t includes = 0;
};

// Checks the links and the includes of every described target:
// - a link to a library of a higher layer, or a cycle of links;
// - a linked library none of whose headers the target includes ("link only what you include"; a library
//   without folders of its own counts as used when a library it links is);
// - an include of a higher layer's header ("wrong way"), of a library the target does not reach through
//   its links ("undeclared"), or of a file of the tree that belongs to no library;
// - with Options::privateDetail, an include of another library's detail/ header.
// - a folder whose files (its sub-folders' included) belong to libraries of different layers.
// Includes are the quoted ones, resolved from the root, else from the including file's folder; one that
// resolves to no file (a system or generated header) is not the check's business.
Report Check(const Description& description, const Options& options = {});

}  // namespace zr5::layers
