#pragma once
// The command line of zr5-pack (usage in docs/bundles.md and in Usage()).

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace zr5::pack {

// The usage text printed by --help and after a usage error.
std::string Usage();

// Runs one command: `args` are the arguments after the program name. Results go to `out`, messages to
// `err`. Returns the exit code: 0 done, 1 failed (the message names the file and the reason), 2 usage error.
int Run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace zr5::pack
