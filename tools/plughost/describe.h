// "plughost describe": what a loaded plug-in registered, in table order, as
// text for people or as JSON for tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emulated_host.h"

namespace plughost {

struct LoadReport {
  std::string plugin;            // the library's file name
  std::vector<std::string> log;  // what the plug-in wrote while loading
  std::string plughostVersion;
};

// The version of the JSON layout; raised when a field changes meaning or
// goes away (new fields keep it).
inline constexpr int64_t kDescribeSchema = 1;

// The names of the flag bits plughost knows ("console-safe", ...), then any
// other set bit in hex, lowest first.
std::vector<std::string> FlagNames(uint32_t flags);

std::string DescribeText(const xhost::Host& host, const LoadReport& report);
std::string DescribeJson(const xhost::Host& host, const LoadReport& report);

}  // namespace plughost
