// The --include and --exclude patterns of "plughost test", as XojoUnit's
// console runner reads its -i and -x: "Group" or "Group.Method", letter
// case ignored, anchored at both ends, * for any run of characters, the
// method's "Test" ending optional.
#pragma once

#include <string>
#include <vector>

namespace plughost {

struct TestFilter {
  std::vector<std::string> includes, excludes;
  bool empty() const { return includes.empty() && excludes.empty(); }
};

// With includes, a test runs when one names its group, or its group and
// the test; then an exclude naming its group, or its group and the test,
// leaves it out. Without patterns every test runs.
bool Included(const TestFilter& filter, const std::string& group, const std::string& test);

// Whether a pattern names the group, or the group and the test; an empty
// test asks about the group alone.
bool AnyNames(const std::vector<std::string>& patterns, const std::string& group, const std::string& test);

// * matches any run of characters; letter case is ignored.
bool GlobMatches(const std::string& pattern, const std::string& text);

}  // namespace plughost
