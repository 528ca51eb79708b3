// The command line of plughost.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "emulated_host.h"

namespace plughost {

// A command line plughost cannot follow; the message is one line, and the
// usage lines of the command, when they help, go with it.
struct UsageError : std::runtime_error {
  explicit UsageError(const std::string& message, std::string usageLines = {})
      : std::runtime_error(message), usage(std::move(usageLines)) {}
  std::string usage;
};

enum class Command { Help, Version, Describe, Run, Test };

struct Options {
  Command command = Command::Help;
  // With Command::Help: the command whose help is asked for, or Help for the
  // whole usage text.
  Command helpFor = Command::Help;
  xhost::Settings settings;
  bool ledger = false;
  bool json = false;
  unsigned timeout = 0;             // --timeout SECONDS; 0: none
  std::string plugin;               // --plugin FILE, or the first operand; empty: the library built beside the tool
  std::string script;               // a path, or "-" for standard input
  std::optional<std::string> code;  // -e
  // test: scripts and folders; run: the .xojo_code files, folders and
  // .xojo_project files of one program
  std::vector<std::string> paths;
  std::string junit;                // test --junit FILE
  std::vector<std::string> includes, excludes;  // test -i and -x patterns
  bool maskTimes = false;           // test --mask-times
};

Options ParseOptions(const std::vector<std::string>& args);  // throws UsageError
std::string UsageText();                                     // plughost --help
std::string CommandHelp(Command command);                    // plughost help COMMAND, COMMAND --help
// The line after a usage error's message.
inline constexpr const char* kTryHelp = "try 'plughost --help'";

}  // namespace plughost
