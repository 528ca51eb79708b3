/*
 * Turns the paths of a Xojo text project into one program tree. ReadProject expands folders and
 * project files into a list of code files and loads them into a Sources, which gives each file its
 * own range of program-wide line numbers. ParseProject then runs a ClassFileReader over the files
 * that are not scripts; it finds the #tag blocks line by line and hands the code between them to
 * the parser with those numbers. Sources::Diagnostic maps such a number back to a file and its own
 * line. Unusable input files raise SourceError, malformed class files ScriptError.
 */
#include "project.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>

#include "parser.h"
#include "targets.h"
#include "text.h"

namespace plughost {

namespace fs = std::filesystem;

void Sources::Add(std::string name, std::string text, bool script) {
  int first = 1;
  if (!files_.empty()) {
    const SourceFile& last = files_.back();
    first = last.firstLine + static_cast<int>(std::count(last.text.begin(), last.text.end(), '\n')) + 1;
  }
  files_.push_back({std::move(name), std::move(text), first, script});
}

// Needs at least one file, as the first is the fallback for a position before every range.
std::string Sources::Diagnostic(Pos pos, std::string_view message) const {
  const SourceFile* file = &files_.front();
  for (const SourceFile& f : files_)
    if (f.firstLine <= pos.line) file = &f;
  // A line of 0 or less names no real line and is passed on unchanged; ClassFileReader gives 0 for
  // a file without lines.
  const Pos local{pos.line > 0 ? pos.line - file->firstLine + 1 : pos.line, pos.column};
  return FormatDiagnostic(file->name, file->text, local, message);
}

namespace {

// Letter case is ignored, and the path must be longer than the extension, so a path of just ".rbp"
// does not match.
bool HasExtension(const std::string& path, std::string_view extension) {
  return path.size() > extension.size() &&
         EqualsNoCase(std::string_view(path).substr(path.size() - extension.size()), extension);
}

constexpr const char* kTextOnly = ": plughost reads Xojo's text project format only; save the project in Xojo as a text "
                                  "project (.xojo_project with .xojo_code files)";

// The names Xojo gives the files of a project saved in another format.
constexpr std::string_view kBinaryProjects[] = {".xojo_binary_project", ".rbp"};
constexpr std::string_view kXmlProjects[] = {".xojo_xml_project", ".rbvcp"};

// A project saved in Xojo's binary or XML format, by its name or its first bytes.
void RefuseOtherFormats(const std::string& path, std::string_view text) {
  // Names are tested before contents, so a known extension gets the message for its format
  // whatever the bytes are.
  for (std::string_view binary : kBinaryProjects)
    if (HasExtension(path, binary)) throw SourceError(path + " is a binary project" + kTextOnly);
  for (std::string_view xml : kXmlProjects)
    if (HasExtension(path, xml)) throw SourceError(path + " is an XML project" + kTextOnly);
  // Only the first 4096 bytes are looked at, or all of a shorter file; one zero byte among them
  // marks it as binary.
  const std::string_view start = text.substr(0, 4096);
  if (start.find('\0') != std::string_view::npos) throw SourceError(path + " is a binary file" + kTextOnly);
  // The set holds the three bytes of a UTF-8 byte order mark beside the blanks, so "<?xml" is
  // found behind a mark, blank lines or both.
  const size_t first = start.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (first != std::string_view::npos && start.substr(first, 5) == "<?xml")
    throw SourceError(path + " is an XML file" + kTextOnly);
}

// The code files a .xojo_project names, in its order: Class, Interface
// and Module lines ("Class=Name;path;id;parent;false"), paths relative to
// the project file; the other items (folders, windows, build steps) are no
// code of a console program.
std::vector<std::string> ProjectItems(const std::string& path, std::string_view text) {
  std::vector<std::string> items;
  const fs::path folder = fs::path(path).parent_path();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // For a last line without a newline this lands past the end of the text, which ends the loop.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view kind = line.substr(0, eq);
    if (!EqualsNoCase(kind, "Class") && !EqualsNoCase(kind, "Interface") && !EqualsNoCase(kind, "Module")) continue;
    const std::string_view fields = line.substr(eq + 1);
    // The path stands between the first two semicolons: "Class=App;src/App.xojo_code;1;0;false"
    // gives "src/App.xojo_code". If the first is missing, its npos is carried into second, so one
    // test catches both cases.
    const size_t first = fields.find(';');
    const size_t second = first == std::string_view::npos ? first : fields.find(';', first + 1);
    if (second == std::string_view::npos) throw SourceError(path + ": a malformed item line: " + std::string(line));
    // Joining with operator/ keeps an absolute item path as it is and drops the folder.
    items.push_back((folder / std::string(fields.substr(first + 1, second - first - 1))).string());
  }
  return items;
}

}  // namespace

// A matching extension answers without touching the disk. The error_code overload makes a path
// that does not exist give false instead of throwing.
bool IsProjectPath(const std::string& path) {
  std::error_code ec;
  const auto any = [&](const auto& extensions) {
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&](std::string_view e) { return HasExtension(path, e); });
  };
  return HasExtension(path, ".xojo_code") || HasExtension(path, ".xojo_project") || any(kBinaryProjects) ||
         any(kXmlProjects) || fs::is_directory(path, ec);
}

// Works in two passes: the paths first become a flat list of files, then each distinct file is
// loaded in that order. A project file supplies names only; its own text does not join the
// Sources.
Sources ReadProject(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code ec;
    // Tested before the extensions, so a folder whose name ends in .xojo_project is searched, not
    // read as a file.
    if (fs::is_directory(path, ec)) {
      std::vector<std::string> found;
      // If the folder cannot be opened, the iterator given ec starts at its end, and the empty
      // list is reported below.
      for (const auto& entry : fs::recursive_directory_iterator(path, ec))
        if (entry.is_regular_file() && HasExtension(entry.path().string(), ".xojo_code"))
          found.push_back(entry.path().generic_string());  // the same name on every system
      if (found.empty()) throw SourceError(path + " holds no .xojo_code files");
      // Directory iteration has no specified order; sorting keeps the line numbers and the order
      // of classes the same from run to run.
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else if (HasExtension(path, ".xojo_code")) {
      files.push_back(path);
    } else {
      const std::string text = ReadSource(path);
      // Comes before the extension test, so a binary or XML file under an unknown name gets the
      // more telling message.
      RefuseOtherFormats(path, text);
      if (!HasExtension(path, ".xojo_project"))
        throw SourceError(path + " is neither a .xojo_code file, a .xojo_project file nor a folder");
      const std::vector<std::string> items = ProjectItems(path, text);
      files.insert(files.end(), items.begin(), items.end());
    }
  }
  Sources sources;
  std::set<fs::path> seen;
  for (const std::string& file : files) {
    std::error_code ec;
    // Two spellings of one file, such as "src/../A.xojo_code" and "A.xojo_code", share a canonical
    // path and load once, at the first place named. Without this, a folder given together with its
    // project file would bring in its classes twice. A path that cannot be resolved is compared as
    // written.
    const fs::path canonical = fs::weakly_canonical(file, ec);
    if (!seen.insert(ec ? fs::path(file) : canonical).second) continue;
    std::string text = ReadSource(file);
    // Files listed by their extension have not had their contents looked at yet, and a project
    // file may name items with any extension.
    RefuseOtherFormats(file, text);
    sources.Add(file, std::move(text));
  }
  return sources;
}

namespace {

// One "#tag Kind, Key = Value, ..." line.
struct Tag {
  // The views point into the file's text, so a Tag must not outlive it; names bound for the tree
  // are copied and given to Program::Hold.
  std::string_view kind;
  struct Attribute {
    std::string_view key, value;
    Pos pos;  // of the value
  };
  std::vector<Attribute> attributes;

  // The first attribute with the name wins, in any letter case. Null means absent, which Value
  // does not tell apart from an empty value.
  const Attribute* Find(std::string_view key) const {
    for (const Attribute& a : attributes)
      if (EqualsNoCase(a.key, key)) return &a;
    return nullptr;
  }
  std::string_view Value(std::string_view key) const {
    const Attribute* a = Find(key);
    return a ? a->value : std::string_view();
  }
};

// The carriage return counts as a blank, so lines ending in CR LF compare the same as lines ending
// in LF.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A class file read line by line: the #tag lines say what each run of
// lines is, and each run goes to the parser where it stands in the file.
class ClassFileReader {
 public:
  // Splits without copying: the lines are views into file.text, so the file must outlive the
  // reader. lines_[0] carries the number file.firstLine, and a final newline adds no empty line.
  ClassFileReader(Program& program, const SourceFile& file) : program_(program) {
    size_t at = 0;
    int number = file.firstLine;
    while (at < file.text.size()) {
      size_t end = file.text.find('\n', at);
      if (end == std::string::npos) end = file.text.size();
      lines_.push_back({std::string_view(file.text).substr(at, end - at), number++});
      at = end + 1;
    }
    text_ = file.text;
  }

  // Follows the fixed order of a class file: opening tag, declaration, members, End line, closing
  // tag. The class is built in cls and joins program_.classes only once the whole file has been
  // accepted.
  void Read() {
    size_t i = SkipBlank(0);
    if (i == lines_.size()) throw ScriptError({lines_.empty() ? 0 : lines_.front().number, 0}, "the file holds no class");
    const std::optional<Tag> opening = TagOf(i);
    if (!opening || !IsBlockKind(opening->kind))
      throw ScriptError(At(i), "expected #tag Class, #tag Interface or #tag Module, found " +
                                   std::string(Trim(lines_[i].text)));
    const std::string endTag = "End" + std::string(opening->kind);
    auto cls = std::make_unique<ClassDecl>();
    size_t header = i + 1;
    // The header runs up to the first #tag or End line, so a "Class Foo" line and an "Inherits
    // Bar" line below it reach the parser together.
    size_t members = header;
    while (members < lines_.size() && !TagOf(members) && !IsClassEnd(members)) ++members;
    ParseClassHeader(program_, *cls, Part(header, members));
    const char* declared = cls->isModule ? "Module" : cls->isInterface ? "Interface" : "Class";
    // The kind is stated twice, in the tag and in the declaration just parsed, and both must
    // agree.
    if (!EqualsNoCase(opening->kind, declared))
      throw ScriptError(At(header), "a #tag " + std::string(opening->kind) + " declares a " +
                                        std::string(opening->kind) + ", not a " + declared);
    // Each round starts at the first non-blank line not yet read. Member returns the line after
    // its block's end tag, so a member's body is not tested for the class's End here.
    for (i = SkipBlank(members);; i = SkipBlank(i)) {
      // Must stay ahead of the other tests, which index lines_ with i.
      if (i == lines_.size()) throw ScriptError(At(header - 1), "this #tag " + std::string(opening->kind) + " has no End");
      if (IsClassEnd(i)) break;
      const std::optional<Tag> tag = TagOf(i);
      if (!tag) throw ScriptError(At(i), "expected a #tag line or End " + std::string(opening->kind) + ", found " +
                                             std::string(Trim(lines_[i].text)));
      i = Member(*cls, *tag, i);
    }
    const std::string_view closing = Trim(lines_[i].text);
    // IsClassEnd has accepted the line, so its first four characters are "End " and the rest is
    // the kind. A #tag Module closed by "End Class" fails here.
    if (!EqualsNoCase(Trim(closing.substr(4)), opening->kind))
      throw ScriptError(At(i), "expected End " + std::string(opening->kind) + ", found " + std::string(closing));
    i = SkipBlank(i + 1);
    const std::optional<Tag> end = i < lines_.size() ? TagOf(i) : std::nullopt;
    if (!end || !EqualsNoCase(end->kind, endTag))
      throw ScriptError(At(i < lines_.size() ? i : lines_.size() - 1), "expected #tag " + endTag);
    if (SkipBlank(i + 1) != lines_.size()) throw ScriptError(At(SkipBlank(i + 1)), "a file holds one class");
    program_.classes.push_back(std::move(cls));
  }

 private:
  struct Line {
    std::string_view text;
    int number;  // in the program
  };

  // Points at the first non-blank character, counting columns from 1; on a blank line npos becomes
  // -1 and the column 0.
  Pos At(size_t i) const { return {lines_[i].number, 1 + static_cast<int>(lines_[i].text.find_first_not_of(" \t"))}; }

  // Returns lines_.size() when only blank lines are left, so callers compare with that before
  // using the index.
  size_t SkipBlank(size_t i) const {
    while (i < lines_.size() && Trim(lines_[i].text).empty()) ++i;
    return i;
  }

  static bool IsBlockKind(std::string_view kind) {
    return EqualsNoCase(kind, "Class") || EqualsNoCase(kind, "Interface") || EqualsNoCase(kind, "Module");
  }

  // The kind is checked too, so "End Sub" or "End If" does not close a class.
  bool IsClassEnd(size_t i) const {
    const std::string_view line = Trim(lines_[i].text);
    return line.size() > 4 && EqualsNoCase(line.substr(0, 4), "End ") && IsBlockKind(Trim(line.substr(4)));
  }

  // Lines [first, last) as the parser reads them, in place.
  SourcePart Part(size_t first, size_t last) const {
    // An empty range, such as a tag followed at once by its end tag, still carries a line number
    // for the parser's errors.
    if (first >= last) return {std::string_view(), {first < lines_.size() ? lines_[first].number : 0, 1}};
    // The lines are views into text_, so pointer differences are offsets into it. The run comes
    // out as one slice with its inner newlines, and the parser can count lines on from the first
    // one's number.
    const size_t begin = static_cast<size_t>(lines_[first].text.data() - text_.data());
    const size_t end = static_cast<size_t>(lines_[last - 1].text.data() + lines_[last - 1].text.size() - text_.data());
    return {text_.substr(begin, end - begin), {lines_[first].number, 1}};
  }

  std::optional<Tag> TagOf(size_t i) const {
    const std::string_view raw = lines_[i].text;
    const size_t indent = raw.find_first_not_of(" \t");
    if (indent == std::string_view::npos || raw.size() < indent + 4 || !EqualsNoCase(raw.substr(indent, 4), "#tag"))
      return std::nullopt;
    Tag tag;
    size_t at = indent + 4;
    const size_t comma = raw.find(',', at);
    tag.kind = Trim(raw.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    // Values hold no comma: Xojo writes one in a constant's value as \x2C.
    for (at = comma; at != std::string_view::npos;) {
      const size_t next = raw.find(',', at + 1);
      const std::string_view piece = raw.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
      // The first equals sign splits the piece, so a value may hold further ones; a piece without
      // any is dropped.
      const size_t eq = piece.find('=');
      if (eq != std::string_view::npos) {
        const std::string_view value = Trim(piece.substr(eq + 1));
        // The value is still a view into raw, so its distance from the start gives the column: in
        // "#tag Property, Flags = &h21" the value begins at offset 23, column 24.
        const int column = 1 + static_cast<int>(value.data() - raw.data());
        tag.attributes.push_back({Trim(piece.substr(0, eq)), value, {lines_[i].number, column}});
      }
      at = next;
    }
    return tag;
  }

  // The line of the "#tag End..." that closes the block opened at i.
  size_t EndOf(size_t i, std::string_view kind) const {
    const std::string end = "End" + std::string(kind);
    // The first end tag of the same kind closes the block. Blocks of other kinds inside it, such
    // as a Getter in a ComputedProperty, are passed over.
    for (size_t j = i + 1; j < lines_.size(); ++j) {
      const std::optional<Tag> tag = TagOf(j);
      if (tag && EqualsNoCase(tag->kind, end)) return j;
    }
    throw ScriptError(At(i), "this #tag " + std::string(kind) + " has no #tag " + end);
  }

  // Whether the member is built for a console app here.
  static bool Compatible(const Tag& tag) {
    // A member without the attribute is kept.
    const Tag::Attribute* flags = tag.Find("CompatibilityFlags");
    return !flags || EvaluateTargetCondition(flags->value, flags->pos);
  }

  // Flags = &h0 public, &h1 protected, &h21 private (in a module: global,
  // reached through the module's name, private).
  static Scope ScopeOfFlags(const Tag& tag) {
    const std::string_view text = tag.Value("Flags");
    uint64_t flags = 0;
    // For "&h21" the digits after the two-character prefix are read as hexadecimal, giving 0x21;
    // the | 0x20 accepts "&H" as well. A missing or differently written value leaves 0, which is
    // public.
    if (text.size() > 2 && (text[1] | 0x20) == 'h') std::from_chars(text.data() + 2, text.data() + text.size(), flags, 16);
    // Private is tested first because 0x21 also has the bit 0x1 and would otherwise count as
    // protected.
    return (flags & 0x20) ? Scope::Private : (flags & 0x1) ? Scope::Protected : Scope::Public;
  }

  // Reads the member whose tag is at line i; returns the line after it.
  size_t Member(ClassDecl& cls, const Tag& tag, size_t i) {
    const std::string_view kind = tag.kind;
    const auto is = [&](std::string_view k) { return EqualsNoCase(kind, k); };
    if (is("Note") || is("ViewBehavior")) return EndOf(i, kind) + 1;  // for the IDE and its readers only
    const size_t end = EndOf(i, kind);
    // Comes before the tests of the kind, so a member not built here is skipped even if its kind
    // could not be read.
    if (!Compatible(tag)) return end + 1;
    if (cls.isModule && (is("Event") || is("Hook"))) throw ScriptError(At(i), "a module has no events");
    if (is("Method") || is("Event") || is("Hook")) {
      const size_t before = cls.methods.size();
      ParseMembers(program_, cls, Part(i + 1, end), ScopeOfFlags(tag));
      // Exactly one new method also makes sure that back() below is the one just parsed.
      if (cls.methods.size() != before + 1)
        throw ScriptError(At(i), "a #tag " + std::string(kind) + " holds one method");
      // An event handler is written as a plain method under #tag Event.
      if (is("Event")) cls.methods.back()->role = MethodRole::Handler;
    } else if (is("Property") || is("ComputedProperty")) {
      Property(cls, tag, i, end);
    } else if (is("Constant")) {
      Constant(cls, tag, i);
    } else if (is("Enum")) {
      Enum(cls, tag, i, end);
    } else {
      throw ScriptError(At(i), "plughost does not read #tag " + std::string(kind) + (cls.isModule ? " in a module" : " in a class"));
    }
    return end + 1;
  }

  // A property's declaration line, with nested notes, and for a computed one
  // its #tag Getter and #tag Setter blocks before it.
  void Property(ClassDecl& cls, const Tag& tag, size_t open, size_t end) {
    std::vector<SourcePart> accessors;
    // 0 means none found yet; it cannot be a real declaration, since the search starts at open +
    // 1.
    size_t declaration = 0;
    for (size_t j = open + 1; j < end; ++j) {
      const std::optional<Tag> inner = TagOf(j);
      if (inner && (EqualsNoCase(inner->kind, "Getter") || EqualsNoCase(inner->kind, "Setter"))) {
        const size_t close = EndOf(j, inner->kind);
        accessors.push_back(Part(j + 1, close));
        // Moves to the end tag, and the loop's own step then goes past it, so accessor code is not
        // taken for the declaration.
        j = close;
      } else if (inner && EqualsNoCase(inner->kind, "Note")) {
        j = EndOf(j, inner->kind);
      } else if (inner) {
        throw ScriptError(At(j), "plughost does not read #tag " + std::string(inner->kind) + " in a property");
      } else if (!Trim(lines_[j].text).empty()) {
        if (declaration) throw ScriptError(At(j), "a property is declared on one line");
        declaration = j;
      }
    }
    if (!declaration) throw ScriptError(At(open), "this property has no declaration line");
    const size_t before = cls.properties.size();
    ParseMembers(program_, cls, Part(declaration, declaration + 1), ScopeOfFlags(tag));
    if (cls.properties.size() != before + 1) throw ScriptError(At(declaration), "expected a property's declaration");
    // The accessors were only collected above, because they attach to the property that parsing
    // the declaration has just created.
    for (const SourcePart& accessor : accessors) ParseAccessors(program_, cls.properties.back(), accessor);
    if (EqualsNoCase(tag.kind, "ComputedProperty") && !cls.properties.back().computed())
      throw ScriptError(At(open), "a computed property needs a #tag Getter or a #tag Setter");
  }

  // #tag Constant, Name = N, Type = T, Dynamic = False, Default = \"V", Scope = S
  void Constant(ClassDecl& cls, const Tag& tag, size_t i) {
    const Tag::Attribute* name = tag.Find("Name");
    const Tag::Attribute* value = tag.Find("Default");
    if (!name || !value) throw ScriptError(At(i), "a #tag Constant needs a Name and a Default");
    std::string_view written = value->value;
    // Takes two characters off the front and one off the back: \"abc" has 6 characters, and the 3
    // from offset 2 are abc. A value written without this quoting stays whole.
    if (written.size() >= 3 && written.substr(0, 2) == "\\\"" && written.back() == '"')
      written = written.substr(2, written.size() - 3);
    const std::string text = Unescaped(written);
    ConstantDecl constant;
    const std::string_view scope = tag.Value("Scope");
    // A module's Global (or Public) constant is reached by its bare name.
    constant.scope = EqualsNoCase(scope, "Private")     ? Scope::Private
                     : EqualsNoCase(scope, "Protected") ? Scope::Protected
                                                        : Scope::Public;
    VarItem& item = constant.item;
    item.name = program_.Hold(std::string(name->value));
    item.pos = name->pos;
    item.constant = true;
    const std::string_view type = tag.Value("Type");
    // A missing type or Number leaves typeName unset; other types are recorded with the position
    // of their name.
    if (!type.empty() && !EqualsNoCase(type, "Number")) {
      item.typeName = program_.Hold(std::string(type));
      item.typePos = tag.Find("Type")->pos;
    }
    if (EqualsNoCase(type, "String") || EqualsNoCase(type, "Text")) {
      item.init = program_.NewExpr(ExprKind::String, value->pos);
      item.init->text = program_.Hold(text);
    } else {
      // Values of types other than String and Text are parsed as source after unescaping, while
      // those two become a literal directly and need no quotes.
      item.init = ParseValue(program_, {text, value->pos});
    }
    cls.constants.push_back(std::move(constant));
  }

  // \xHH is a byte, a backslash before any other character that character.
  static std::string Unescaped(std::string_view text) {
    std::string out;
    for (size_t k = 0; k < text.size(); ++k) {
      // The bound ensures both digits exist: a\x2Cb becomes a,b. Unless both are hexadecimal, the
      // general rule below applies, so \x2g becomes x2g.
      if (text[k] == '\\' && k + 3 < text.size() && (text[k + 1] | 0x20) == 'x') {
        unsigned byte = 0;
        const auto [p, ec] = std::from_chars(text.data() + k + 2, text.data() + k + 4, byte, 16);
        if (ec == std::errc() && p == text.data() + k + 4) {
          out += static_cast<char>(byte);
          k += 3;
          continue;
        }
      }
      // Skips the backslash and keeps what follows; a lone backslash at the very end is kept
      // itself.
      if (text[k] == '\\' && k + 1 < text.size()) ++k;
      out += text[k];
    }
    return out;
  }

  // #tag Enum, Name = N, Type = T, Flags = F: one value a line, "Name" or
  // "Name = value".
  void Enum(ClassDecl& cls, const Tag& tag, size_t open, size_t end) {
    EnumDecl decl;
    const Tag::Attribute* name = tag.Find("Name");
    if (!name) throw ScriptError(At(open), "a #tag Enum needs a Name");
    decl.name = program_.Hold(std::string(name->value));
    decl.pos = name->pos;
    decl.scope = ScopeOfFlags(tag);
    if (const Tag::Attribute* type = tag.Find("Type")) decl.typeName = program_.Hold(std::string(type->value));
    for (size_t j = open + 1; j < end; ++j) {
      const std::string_view line = Trim(lines_[j].text);
      if (line.empty()) continue;
      const size_t eq = line.find('=');
      VarItem item;
      // Without an equals sign eq is npos, and substr then takes the whole line as the name.
      item.name = program_.Hold(std::string(Trim(line.substr(0, eq))));
      item.pos = At(j);
      item.constant = true;
      // Only ASCII letters, digits and underscores pass, so a #tag line inside the enum is refused
      // here as well.
      if (item.name.empty() || !std::all_of(item.name.str().begin(), item.name.str().end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
          }))
        throw ScriptError(At(j), "expected the name of a value of the enum, found " + std::string(line));
      if (eq != std::string_view::npos) {
        const std::string_view value = Trim(line.substr(eq + 1));
        item.init = ParseValue(program_, {value, {lines_[j].number, 1 + static_cast<int>(value.data() - lines_[j].text.data())}});
      }
      decl.values.push_back({std::move(item), At(j)});
    }
    cls.enums.push_back(std::move(decl));
  }

  Program& program_;
  std::string_view text_;
  // Indexes used throughout the reader are places in this vector, from 0; a Line's number is the
  // program-wide one for positions.
  std::vector<Line> lines_;
};

}  // namespace

Program ParseProject(const Sources& sources) {
  const std::vector<SourceFile>& files = sources.files();
  Program program = !files.empty() && files.front().script ? Parse(files.front().text) : Program();
  for (const SourceFile& file : files)
    if (!file.script) ClassFileReader(program, file).Read();
  return program;
}

}  // namespace plughost
