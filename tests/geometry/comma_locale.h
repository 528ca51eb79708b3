// A locale whose decimal point is a comma, for the life of an object: the
// plug-in's texts must not change under it.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace geometry_test {

// Switches the process to a locale whose decimal point is a comma and back
// again. Machines often ship no compiled locale but the definitions, so when
// none is installed one is compiled into a private folder with localedef
// (no root needed) and reached through LOCPATH. Windows knows its locales by
// other names and has every one of them built in.
class CommaLocale {
 public:
  CommaLocale() {
    if (const char* current = std::setlocale(LC_ALL, nullptr)) previous_ = current;
    if (const char* path = std::getenv("LOCPATH")) previousLocpath_ = path;
    for (const char* name : kNames) {
      if (TrySet(name)) return;
    }
    if (Compile()) return;
    reason_ = "no locale with a decimal comma is installed, and localedef could not compile de_DE";
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, previous_.c_str());
#ifndef _WIN32
    if (previousLocpath_) {
      setenv("LOCPATH", previousLocpath_->c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
#endif
    if (!folder_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    }
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool active() const { return reason_.empty(); }
  const std::string& reason() const { return reason_; }

 private:
  bool TrySet(const char* name) {
    if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') return true;
    std::setlocale(LC_ALL, previous_.c_str());
    return false;
  }

#ifdef _WIN32
  static constexpr const char* kNames[] = {"German_Germany.1252", "de-DE", "German", "French_France.1252", "fr-FR"};
  bool Compile() { return false; }
#else
  static constexpr const char* kNames[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                                           "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8", "de_DE",       "fr_FR"};
  bool Compile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvelind-locale-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    folder_ = pattern;
    const std::string command =
        "localedef -c -i de_DE -f UTF-8 '" + folder_.string() + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1) return false;
    setenv("LOCPATH", folder_.c_str(), 1);
    return TrySet("de_DE.UTF-8");
  }
#endif

  std::string previous_ = "C";
  std::optional<std::string> previousLocpath_;
  std::filesystem::path folder_;
  std::string reason_;
};

}  // namespace geometry_test
