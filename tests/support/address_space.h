#pragma once
// Test helper: runs work with the process's address space limited to what it maps now plus a headroom, so
// that an allocation of the size a hostile file states fails loudly instead of passing unseen.

#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace zr5::test {

template <typename Work>
void WithAddressSpace(std::uint64_t headroom, Work work) {
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &previous), 0);
  std::ifstream status("/proc/self/status");
  std::string line;
  std::uint64_t vmSizeKb = 0;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) vmSizeKb = std::stoull(line.substr(7));
  ASSERT_GT(vmSizeKb, 0u);
  rlimit limited = previous;
  limited.rlim_cur = (vmSizeKb << 10) + headroom;
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &limited), 0);
  work();
  ::setrlimit(RLIMIT_AS, &previous);
}

}  // namespace zr5::test
