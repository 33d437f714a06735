// zr5-layercheck: checks the includes and links of the zr5 libraries against their layers.
//
//   zr5-layercheck <description> [--private-detail]
//
// The description is the one the build writes (cmake/layers.cmake); exit status 1 with one line per
// finding, 2 for a description that cannot be read, 0 when the tree keeps its layers.
#include <fstream>
#include <iostream>
#include <string_view>

#include "tools/layercheck/layercheck.h"

int main(int argc, char** argv) {
  const char* path = nullptr;
  zr5::layers::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--private-detail") {
      options.privateDetail = true;
    } else if (!path) {
      path = argv[i];
    } else {
      std::cerr << "usage: zr5-layercheck <description> [--private-detail]\n";
      return 2;
    }
  }
  if (!path) {
    std::cerr << "usage: zr5-layercheck <description> [--private-detail]\n";
    return 2;
  }
  zr5::layers::Description description;
  try {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    description = zr5::layers::ReadDescription(in);
  } catch (const std::exception& e) {
    std::cerr << "zr5-layercheck: " << e.what() << "\n";
    return 2;
  }
  const zr5::layers::Report report = zr5::layers::Check(description, options);
  for (const std::string& finding : report.findings) std::cout << finding << "\n";
  const std::size_t n = report.findings.size();
  std::cout << description.targets.size() << " targets, " << report.files << " files, " << report.includes
            << " includes: "
            << (n == 0 ? std::string("the layers hold")
                       : std::to_string(n) + (n == 1 ? " finding" : " findings"))
            << "\n";
  return report.findings.empty() ? 0 : 1;
}
