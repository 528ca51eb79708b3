// "plughost describe": what a loaded plug-in registered, in table order, as
// text for people or as JSON for tools.
#pragma once

#include <string>
#include <vector>

#include "emulated_host.h"

namespace plughost {

struct LoadReport {
  std::string plugin;            // the library's file name
  std::vector<std::string> log;  // what the plug-in wrote while loading
};

std::string DescribeText(const xhost::Host& host, const LoadReport& report);
std::string DescribeJson(const xhost::Host& host, const LoadReport& report);

}  // namespace plughost
