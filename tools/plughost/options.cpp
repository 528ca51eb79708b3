/*
 * Turns the command line into Options, or throws UsageError with a message for the user, and holds
 * the help texts. ParseOptions goes over the arguments twice: first it sorts them into command
 * word, options with their values, and operands; then, with the command known, it checks and
 * applies each option. Last, the operands are shared out as plug-in, script and paths by the rules
 * of the command. The option table drives the first pass and the suggestions for mistyped names,
 * and the texts and exit codes are put together by UsageText and CommandHelp.
 */
#include "options.h"

#include <charconv>
#include <iterator>

#include "project.h"

#include "exit_codes.h"
#include "text.h"

namespace plughost {

namespace {

constexpr const char* kDescribeUsage = "usage: plughost describe [--json] [host options] [--] [PLUGIN]\n";
constexpr const char* kRunUsage =
    "usage: plughost run [host options] [--] [PLUGIN] SCRIPT   (SCRIPT - reads standard input)\n"
    "       plughost run [host options] [PLUGIN] -e CODE\n"
    "       plughost run [host options] [PLUGIN] PROJECT... [SCRIPT]   (.xojo_code files, folders, a .xojo_project)\n";
constexpr const char* kTestUsage =
    "usage: plughost test [--junit FILE] [-i PAT] [-x PAT] [--mask-times] [host options] [--] [PLUGIN] PATH...\n";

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

// Built from kExitMeanings, so the help follows that table without a second list here.
std::string ExitTable() {
  std::string text = "exit codes:\n";
  for (const ExitMeaning& exit : kExitMeanings)
    text += "  " + std::to_string(exit.code) + "  " + exit.meaning + "\n";
  return text;
}

// The candidates for a suggestion after a mistyped command. "help" is among them though
// CommandNamed has no case for it, because ParseOptions takes that word itself.
constexpr const char* kCommandNames[] = {"describe", "run", "test", "help"};

std::vector<std::string> Names(const char* const* begin, const char* const* end) {
  return std::vector<std::string>(begin, end);
}

Command CommandNamed(const std::string& name) {
  if (name == "describe") return Command::Describe;
  if (name == "run") return Command::Run;
  if (name == "test") return Command::Test;
  std::string message = "unknown command " + name;
  const std::string near = Suggest(name, Names(std::begin(kCommandNames), std::end(kCommandNames)));
  if (!near.empty()) message += "; did you mean " + near + "?";
  throw UsageError(message);
}

// Every option, and the commands it is for; the host options go with every
// command and may stand before the command word as well as after it.
enum For : unsigned { kDescribe = 1, kRun = 2, kTest = 4, kEvery = kDescribe | kRun | kTest };
struct OptionSpec {
  const char* name;
  bool value;  // takes one
  // A set of For bits, tested against Bit(command).
  unsigned commands;
};
// A new option needs a row here and a branch in the second loop of ParseOptions: without the row
// it is unknown, without the branch it is accepted and does nothing. The short and long spellings
// are separate rows, so each branch tests for both.
constexpr OptionSpec kOptionSpecs[] = {
    {"--help", false, kEvery},      {"-h", false, kEvery},           {"--version", false, kEvery},
    {"--host-version", true, kEvery}, {"--no-version", false, kEvery}, {"--in-runtime", false, kEvery},
    {"--missing", true, kEvery},    {"--refuse", true, kEvery},      {"--ledger", false, kEvery},
    {"--timeout", true, kEvery},    {"--json", false, kDescribe},    {"--junit", true, kTest},
    {"-e", true, kRun},             {"--plugin", true, kEvery},      {"--include", true, kTest},
    {"-i", true, kTest},            {"--exclude", true, kTest},      {"-x", true, kTest},
    {"--mask-times", false, kTest},
};

// A command other than the three gives kEvery, which matches every row.
unsigned Bit(Command command) {
  return command == Command::Describe ? kDescribe : command == Command::Run ? kRun : command == Command::Test ? kTest : kEvery;
}

// The match is exact, case included. The pointer leads into the constant table and stays valid.
const OptionSpec* FindOption(const std::string& name) {
  for (const OptionSpec& spec : kOptionSpecs)
    if (name == spec.name) return &spec;
  return nullptr;
}

// Only for Describe, Run and Test: anything else would read as "test".
const char* CommandWord(Command command) {
  return command == Command::Describe ? "describe" : command == Command::Run ? "run" : "test";
}

// "unknown option --jsn for describe; did you mean --json?"
[[noreturn]] void UnknownOption(const std::string& name, std::optional<Command> command) {
  // Only options the command accepts are suggested; before the command word is known, all are.
  std::vector<std::string> near;
  for (const OptionSpec& spec : kOptionSpecs)
    if (!command || (spec.commands & Bit(*command))) near.push_back(spec.name);
  std::string message = "unknown option " + name;
  if (command) message += std::string(" for ") + CommandWord(*command);
  // A name of two characters, such as -q, is too short for a useful guess.
  const std::string choice = name.size() > 2 ? Suggest(name, near) : std::string();
  if (!choice.empty()) message += "; did you mean " + choice + "?";
  throw UsageError(message);
}

// A name given where a plug-in goes that is plainly a script.
bool LooksLikeScript(const std::string& path) {
  // The name must be longer than the ending: "a.xs" has 4 characters and is compared from index 1,
  // while a bare ".xs" is no script.
  return path.size() > 3 && path.compare(path.size() - 3, 3, ".xs") == 0;
}

}  // namespace

std::string UsageText() {
  // The + 7 steps over "usage: " at the start of kTestUsage, and seven spaces take its place to
  // line the row up. The constant must keep that prefix.
  return std::string(kDescribeUsage) + kRunUsage + "       " + (kTestUsage + 7) +
         "       plughost help [COMMAND] | COMMAND --help | --help | --version\n"
         "commands:\n"
         "  describe   show what the plug-in registers, as text or JSON\n"
         "  run        run a Xojo script against the plug-in\n"
         "  test       run the tests of scripts and of XojoUnit test groups\n" +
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
           ".xojo_project file that names them, are compiled together as one program; a script\n"
           "given with them is its top level.\n"
           "  -e CODE            run CODE (named <command line> in diagnostics) instead of a file\n" +
           kHostOptions + ExitTable();
  if (command == Command::Test)
    return std::string(kTestUsage) +
           "PATH is a script, or a folder of *.xs scripts. Runs every method without parameters\n"
           "named *Test (longer than Test) in source order, each in a fresh host with a fresh load\n"
           "of the plug-in: the top level, Setup, the test, TearDown, then the ledger check. An\n"
           "empty test is not implemented; neither it nor a skipped one fails the run. A first\n"
           "operand ending in .so, .dylib or .dll is the plug-in. .xojo_code files, a .xojo_project\n"
           "and folders holding them are XojoUnit test groups, with the framework built in: one\n"
           "program and one load for the run, a fresh group instance per test.\n"
           "  --junit FILE       also write the results as JUnit XML\n"
           "  -i, --include PAT  run only the groups (a script by its name without .xs, a group by\n"
           "                     its class) or Group.Test the pattern names (repeatable; * any\n"
           "                     text, case ignored, the Test ending optional); the others are\n"
           "                     skipped\n"
           "  -x, --exclude PAT  skip the groups or Group.Test the pattern names (repeatable)\n"
           "  --mask-times       fixed stand-ins for times and dates in the summary and the XML\n" +
           kHostOptions + ExitTable();
  // Any command without a text of its own gets the general usage.
  return UsageText();
}

// Host options may stand before the command word, so whether an option suits the command can only
// be judged after the first loop. Unknown names, missing values and values that do not belong are
// refused in the first loop already.
Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  if (args.empty()) throw UsageError("no command given");

  // The command word is the first operand that is no option's value, so
  // that host options may come before it as well as after it.
  struct Given {
    // As written, without an attached "=value".
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Given> given;
  std::vector<std::string> positional;
  std::optional<Command> command;
  bool help = false, version = false, helpCommand = false, optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // A lone "-" counts as an operand, since run reads it as standard input; so does an empty
    // argument, which the test must catch before arg[0] is looked at.
    const bool operand = optionsEnded || arg == "-" || arg.empty() || arg[0] != '-';
    if (operand && !command && !helpCommand) {
      if (arg == "help") {
        helpCommand = true;
        continue;
      }
      command = CommandNamed(arg);
      continue;
    }
    if (operand) {
      positional.push_back(arg);
      continue;
    }
    // Only the first "--" ends the options. A later one is an operand, because optionsEnded is set
    // by then.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string> attached;
    // --timeout=30 becomes the name --timeout and the value 30. The first "=" splits, so a value
    // may contain more of them. Short options are not split: -i=Group is looked up whole and is
    // unknown.
    if (arg.rfind("--", 0) == 0) {
      if (const size_t eq = arg.find('='); eq != std::string::npos) {
        attached = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    const OptionSpec* spec = FindOption(arg);
    if (!spec) UnknownOption(arg, command);
    // The next argument is taken whatever it looks like, so -e --json runs the text "--json". An
    // attached value, even an empty one as in --junit=, leaves the next argument alone.
    if (spec->value && !attached) {
      if (i + 1 >= args.size()) throw UsageError(arg == "-e" ? "-e needs the code to run" : arg + " needs a value");
      attached = args[++i];
    } else if (!spec->value && attached) {
      throw UsageError(arg + " takes no value");
    }
    if (arg == "--help" || arg == "-h") help = true;
    if (arg == "--version") version = true;
    given.push_back(Given{arg, attached});
  }

  // Help and version return before the options are applied, so "run --json --help" shows the help
  // for run, though --json is not for run. Help wins when --version is given too.
  if (helpCommand) {
    if (positional.size() > 1) throw UsageError("help takes at most one command");
    if (!positional.empty()) options.helpFor = CommandNamed(positional.front());
    return options;
  }
  if (help) {
    if (command) options.helpFor = *command;
    return options;
  }
  if (version) {
    options.command = Command::Version;
    return options;
  }
  if (!command) throw UsageError("no command given");
  options.command = *command;

  // Options are applied in the order given, so for one that holds a single value, such as
  // --timeout, the last wins; --plugin alone refuses a second.
  for (const Given& option : given) {
    // Never null here: the first loop threw for every name without a row.
    const OptionSpec& spec = *FindOption(option.name);
    if (!(spec.commands & Bit(*command))) UnknownOption(option.name, command);
    const std::string& arg = option.name;
    const std::string text = option.value.value_or("");
    if (arg == "--host-version") {
      double number = 0;
      // from_chars ignores the locale and stops at the first character it cannot use, so the end
      // must be checked as well: "2024r1" stops at the r and is refused.
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
      if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw UsageError("--host-version needs a number, such as 2024.0, not " + text);
      options.settings.version = number;
    } else if (arg == "--no-version") {
      options.settings.version = std::nullopt;
    } else if (arg == "--in-runtime") {
      options.settings.inRuntime = true;
    } else if (arg == "--missing") {
      options.settings.missing.insert(text);
    } else if (arg == "--refuse") {
      options.settings.refuseClasses.insert(text);
    } else if (arg == "--plugin") {
      if (!options.plugin.empty()) throw UsageError("--plugin is given twice");
      if (text.empty()) throw UsageError("--plugin needs a file");
      options.plugin = text;
    } else if (arg == "--ledger") {
      options.ledger = true;
    } else if (arg == "--timeout") {
      unsigned seconds = 0;
      // An unsigned target refuses "-5" at once, and "1.5" stops at the point. 0 is refused
      // because Main takes a zero timeout as none.
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
      if (text.empty() || ec != std::errc() || end != text.data() + text.size() || seconds == 0)
        throw UsageError("--timeout needs a whole number of seconds above 0, not " + text);
      options.timeout = seconds;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--junit") {
      options.junit = text;
    } else if (arg == "--include" || arg == "-i" || arg == "--exclude" || arg == "-x") {
      if (text.empty()) throw UsageError(arg + " needs a pattern, such as Group or Group.Method");
      (arg == "--include" || arg == "-i" ? options.includes : options.excludes).push_back(text);
    } else if (arg == "--mask-times") {
      options.maskTimes = true;
    } else if (arg == "-e") {
      // Set even for an empty text. The code below asks whether options.code is present, not what
      // it holds, so -e with an empty argument still counts as the script.
      options.code = text;
    }
  }

  // Taken before any operand can fill options.plugin, so that it keeps meaning --plugin alone.
  const bool named = !options.plugin.empty();  // by --plugin
  // A script where the plug-in goes: the user left out the plug-in, or gave
  // one script too many.
  const auto notAScript = [&](const std::string& plugin) {
    if (LooksLikeScript(plugin))
      throw UsageError(plugin + " is a script, where " + CommandWord(*command) + " expects a plug-in library",
                       options.command == Command::Describe ? kDescribeUsage : kRunUsage);
  };
  if (options.command == Command::Describe) {
    if (positional.size() > (named ? 0u : 1u))
      throw UsageError(named ? "describe takes its plug-in once" : "describe takes at most one plug-in");
    if (!positional.empty()) options.plugin = positional.front();
    // Checks a plug-in given by --plugin as well as one given as an operand. An empty name passes,
    // and Main then looks for the default library.
    notAScript(options.plugin);
    return options;
  }
  // A first operand that names a shared library is the plug-in.
  const auto library = [](const std::string& path) {
    // The ending is compared with case, and something must stand before it.
    for (const char* ext : {".so", ".dylib", ".dll"}) {
      const std::string e(ext);
      if (path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
  };
  // Removes the library from the operands, so that only paths are left. With --plugin given
  // nothing is taken, and a library among the operands is treated as a path.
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
  // Looks past a leading library without removing it, because the operands must still be whole for
  // the counts below when this is no project. With -e the project form is not considered.
  if (!options.code && project(!named && !positional.empty() && library(positional.front()) ? 1 : 0)) {
    takeLibrary();
    for (const std::string& path : positional) {
      if (IsProjectPath(path)) {
        options.paths.push_back(path);
      } else if (LooksLikeScript(path) && options.script.empty()) {
        options.script = path;  // its top level runs with the project's classes
      } else {
        throw UsageError("run takes the .xojo_code files, folders and .xojo_project files of one program, and "
                         "at most one script, not " + path);
      }
    }
    return options;
  }
  // The operands needed besides the plug-in. For "run a.so s.xs" wanted is 1 and there are 2, so
  // the first is the plug-in and the last the script. For "run s.xs" there is 1, and the plug-in
  // stays empty. With -e wanted is 0, so a single operand is the plug-in.
  const size_t wanted = options.code ? 0 : 1;
  if (positional.size() < wanted) throw UsageError("run needs a script, - for standard input, or -e CODE");
  if (positional.size() > wanted + (named ? 0 : 1))
    throw UsageError(named ? "run takes one script with --plugin" : "run takes a plug-in and a script, no more");
  // Cannot replace a plug-in from --plugin: the check above has refused an extra operand in that
  // case.
  if (positional.size() == wanted + 1) options.plugin = positional.front();
  // Catches "run a.xs b.xs", where the first script has landed in the plug-in's place.
  notAScript(options.plugin);
  if (!options.code) options.script = positional.back();
  return options;
}

}  // namespace plughost
