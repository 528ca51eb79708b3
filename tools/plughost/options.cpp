#include "options.h"

#include <charconv>

#include "project.h"

#include "exit_codes.h"

namespace plughost {

namespace {

constexpr const char* kDescribeUsage = "usage: plughost describe [--json] [host options] [--] [PLUGIN]\n";
constexpr const char* kRunUsage =
    "usage: plughost run [host options] [--] [PLUGIN] SCRIPT   (SCRIPT - reads standard input)\n"
    "       plughost run [host options] [PLUGIN] -e CODE\n"
    "       plughost run [host options] [PLUGIN] PROJECT...   (.xojo_code files, folders, a .xojo_project)\n";
constexpr const char* kTestUsage =
    "usage: plughost test [--junit FILE] [host options] [--] [PLUGIN] PATH...   (scripts or folders of *.xs)\n";

constexpr const char* kHostOptions =
    "host options:\n"
    "  --host-version V   the version the host reports (default 2024.0)\n"
    "  --no-version       the host has no \"REALGetRBVersion\"\n"
    "  --in-runtime       \"REALinRuntime\" answers true\n"
    "  --missing NAME     the resolver answers nil for this entry (repeatable)\n"
    "  --refuse CLASS     the host refuses to make instances of this class (repeatable)\n"
    "  --ledger           report references the plug-in leaked or released twice; exit 3 if any\n"
    "  --timeout SECONDS  stop with a report and exit 8 when the run takes longer\n"
    "  --plugin FILE      the plug-in to load, in place of the PLUGIN operand\n"
    "  --                 what follows is a plug-in or script, even if it starts with -\n"
    "PLUGIN defaults to the Quarvelind library built (or installed) beside plughost.\n";

std::string ExitTable() {
  std::string text = "exit codes:\n";
  for (const ExitMeaning& exit : kExitMeanings)
    text += "  " + std::to_string(exit.code) + "  " + exit.meaning + "\n";
  return text;
}

Command CommandNamed(const std::string& name) {
  if (name == "describe") return Command::Describe;
  if (name == "run") return Command::Run;
  if (name == "test") return Command::Test;
  throw UsageError("unknown command " + name);
}

}  // namespace

std::string UsageText() {
  return std::string(kDescribeUsage) + kRunUsage + "       " + (kTestUsage + 7) +
         "       plughost help [COMMAND] | COMMAND --help | --help | --version\n"
         "commands:\n"
         "  describe   show what the plug-in registers, as text or JSON\n"
         "  run        run a Xojo script against the plug-in\n"
         "  test       run the test Subs of scripts, each in a fresh host\n" +
         kHostOptions + ExitTable();
}

std::string CommandHelp(Command command) {
  if (command == Command::Describe)
    return std::string(kDescribeUsage) +
           "Loads the plug-in and shows every class, module and global method it registered,\n"
           "in table order, with flags (raw and by name) and declarations.\n"
           "  --json             the same as JSON, with parsed declarations and a \"schema\" version\n" +
           kHostOptions + ExitTable();
  if (command == Command::Run)
    return std::string(kRunUsage) +
           "Compiles the script against what the plug-in registered, then runs it. The .xojo_code\n"
           "files of Xojo's text project format, given one by one, as folders or through the\n"
           ".xojo_project file that names them, are compiled together as one program.\n"
           "  -e CODE            run CODE (named <command line> in diagnostics) instead of a file\n" +
           kHostOptions + ExitTable();
  if (command == Command::Test)
    return std::string(kTestUsage) +
           "Runs every Sub named *Test or Test* in source order, each in a fresh host with a fresh\n"
           "load of the plug-in: the top level, Setup, the test, TearDown, then the ledger check.\n"
           "A first operand ending in .so, .dylib or .dll is the plug-in.\n"
           "  --junit FILE       also write the results as JUnit XML\n" +
           kHostOptions + ExitTable();
  return UsageText();
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  if (args.empty()) throw UsageError("no command given");
  const std::string& command = args.front();
  if (command == "--help" || command == "-h") return options;
  if (command == "help") {
    if (args.size() > 2) throw UsageError("help takes at most one command");
    if (args.size() == 2) options.helpFor = CommandNamed(args[1]);
    return options;
  }
  if (command == "--version") {
    options.command = Command::Version;
    return options;
  }
  options.command = CommandNamed(command);

  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string arg = args[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string> attached;
    if (arg.rfind("--", 0) == 0) {
      if (const size_t eq = arg.find('='); eq != std::string::npos) {
        attached = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    const auto operand = [&]() -> std::string {
      if (attached) return *attached;
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    const auto flag = [&] {
      if (attached) throw UsageError(arg + " takes no value");
    };
    if (arg == "--help" || arg == "-h") {
      flag();
      options.helpFor = options.command;
      options.command = Command::Help;
      return options;
    } else if (arg == "--host-version") {
      const std::string text = operand();
      double version = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), version);
      if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw UsageError("--host-version needs a number, such as 2024.0, not " + text);
      options.settings.version = version;
    } else if (arg == "--no-version") {
      flag();
      options.settings.version = std::nullopt;
    } else if (arg == "--in-runtime") {
      flag();
      options.settings.inRuntime = true;
    } else if (arg == "--missing") {
      options.settings.missing.insert(operand());
    } else if (arg == "--refuse") {
      options.settings.refuseClasses.insert(operand());
    } else if (arg == "--plugin") {
      if (!options.plugin.empty()) throw UsageError("--plugin is given twice");
      options.plugin = operand();
      if (options.plugin.empty()) throw UsageError("--plugin needs a file");
    } else if (arg == "--ledger") {
      flag();
      options.ledger = true;
    } else if (arg == "--timeout") {
      const std::string text = operand();
      unsigned seconds = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
      if (text.empty() || ec != std::errc() || end != text.data() + text.size() || seconds == 0)
        throw UsageError("--timeout needs a whole number of seconds above 0, not " + text);
      options.timeout = seconds;
    } else if (arg == "--json" && options.command == Command::Describe) {
      flag();
      options.json = true;
    } else if (arg == "--junit" && options.command == Command::Test) {
      options.junit = operand();
    } else if (arg == "-e" && options.command == Command::Run) {
      if (i + 1 >= args.size()) throw UsageError("-e needs the code to run");
      options.code = args[++i];
    } else {
      throw UsageError("unknown option " + arg + " for " + command);
    }
  }

  const bool named = !options.plugin.empty();  // by --plugin
  if (options.command == Command::Describe) {
    if (positional.size() > (named ? 0u : 1u))
      throw UsageError(named ? "describe takes its plug-in once" : "describe takes at most one plug-in");
    if (!positional.empty()) options.plugin = positional.front();
    return options;
  }
  // A first operand that names a shared library is the plug-in.
  const auto library = [](const std::string& path) {
    for (const char* ext : {".so", ".dylib", ".dll"}) {
      const std::string e(ext);
      if (path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
  };
  const auto takeLibrary = [&] {
    if (!named && !positional.empty() && library(positional.front())) {
      options.plugin = positional.front();
      positional.erase(positional.begin());
    }
  };
  if (options.command == Command::Test) {
    takeLibrary();
    if (positional.empty()) throw UsageError("test needs at least one script or folder");
    options.paths = positional;
    return options;
  }
  const auto project = [&](size_t from) {
    for (size_t k = from; k < positional.size(); ++k)
      if (IsProjectPath(positional[k])) return true;
    return false;
  };
  if (!options.code && project(!named && !positional.empty() && library(positional.front()) ? 1 : 0)) {
    takeLibrary();
    for (const std::string& path : positional)
      if (!IsProjectPath(path))
        throw UsageError("run takes one script, or the .xojo_code files, folders and .xojo_project files of one "
                         "program, not " + path);
    options.paths = positional;
    return options;
  }
  const size_t wanted = options.code ? 0 : 1;
  if (positional.size() < wanted) throw UsageError("run needs a script, - for standard input, or -e CODE");
  if (positional.size() > wanted + (named ? 0 : 1))
    throw UsageError(named ? "run takes one script with --plugin" : "run takes a plug-in and a script, no more");
  if (positional.size() == wanted + 1) options.plugin = positional.front();
  if (!options.code) options.script = positional.back();
  return options;
}

}  // namespace plughost
