#include "test_filter.h"

#include "text.h"

namespace plughost {

namespace {

// "AreEqualTest" and "AreEqual" name the same test.
std::string WithoutSuffix(const std::string& name) {
  const std::string lower = Lower(name);
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, "test") == 0) return lower.substr(0, lower.size() - 4);
  return lower;
}

bool Names(const std::string& pattern, const std::string& group, const std::string& test) {
  // A whole group, or (a method name holding no dot) the group before the
  // last dot and the test after it.
  if (GlobMatches(pattern, group)) return true;
  if (test.empty()) return false;
  const size_t dot = pattern.rfind('.');
  return dot != std::string::npos && GlobMatches(pattern.substr(0, dot), group) &&
         GlobMatches(WithoutSuffix(pattern.substr(dot + 1)), WithoutSuffix(test));
}

}  // namespace

bool AnyNames(const std::vector<std::string>& patterns, const std::string& group, const std::string& test) {
  for (const std::string& pattern : patterns)
    if (Names(pattern, group, test)) return true;
  return false;
}

bool GlobMatches(const std::string& pattern, const std::string& text) {
  const std::string p = Lower(pattern), t = Lower(text);
  // The classic two-pointer walk: on a mismatch, let the last * take one
  // more character.
  size_t pi = 0, ti = 0, star = std::string::npos, resume = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = ti;
    } else if (pi < p.size() && p[pi] == t[ti]) {
      ++pi;
      ++ti;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ti = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

bool Included(const TestFilter& filter, const std::string& group, const std::string& test) {
  if (!filter.includes.empty() && !AnyNames(filter.includes, group, test)) return false;
  return !AnyNames(filter.excludes, group, test);
}

}  // namespace plughost
