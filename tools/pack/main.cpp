// zr5-pack: makes bundles from folders and script bundles from a Lua folder, and lists bundles.
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/pack/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return zr5::pack::Run(args, std::cout, std::cerr);
}
