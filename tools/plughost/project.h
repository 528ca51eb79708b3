// Xojo's text project format: .xojo_code files of one class each, given
// one by one, as a folder of them, or through the .xojo_project file that
// names them, read together as one program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ast.h"
#include "diagnostics.h"
#include "source_file.h"

namespace plughost {

struct SourceFile {
  std::string name;  // as given, for diagnostics
  std::string text;
  int firstLine = 1;  // the program's line that is this file's line 1
  bool script = false;  // a script: its top level runs, with the classes of the other files
};

// The files of one program. Its lines run on from one file to the next, so
// a position in the tree names one place in one of them.
class Sources {
 public:
  void Add(std::string name, std::string text, bool script = false);
  const std::vector<SourceFile>& files() const { return files_; }
  std::vector<SourceFile> take() { return std::move(files_); }
  // A diagnostic (FormatDiagnostic) naming the file and its own line.
  std::string Diagnostic(Pos pos, std::string_view message) const;

 private:
  std::vector<SourceFile> files_;
};

// A .xojo_code or .xojo_project file, a folder, or a project file of
// Xojo's other formats (to be refused): a part of a project, not a script.
bool IsProjectPath(const std::string& path);

// The .xojo_code files the paths name, each once: files as given, a
// folder's (and its subfolders') in the order of their paths, a project's
// in its own order. A binary or XML project is refused, and so is what
// ReadSource refuses.
Sources ReadProject(const std::vector<std::string>& paths);  // throws SourceError

// The classes of every file, as one program; a script among them (the
// first file) is its top level and may declare classes and methods too.
Program ParseProject(const Sources& sources);  // throws ScriptError

}  // namespace plughost
