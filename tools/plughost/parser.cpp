/*
 * Turns Xojo source text into the tree of a Program by recursive descent, without resolving names
 * or checking types. Each entry point at the end makes a Parser of its own: Parse builds the
 * Program of a whole script, while the others add one part of a project file to a Program the
 * caller already holds. Control runs from blocks to statements to expressions, all drawing on one
 * token stream and looking a few tokens ahead where a word is not reserved. A failure is thrown as
 * a ScriptError with a position, and that Parser is not used again, so its flags and counters need
 * no repair afterwards.
 */
#include "parser.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "lexer.h"
#include "operators.h"
#include "text.h"

namespace plughost {

// Constant initialisation means these empty parts are ready before any start-up code runs,
// whichever source file that code is in.
constinit const CallParts kNoCallParts{};
constinit const StmtParts kNoStmtParts{};

namespace {

// A reserved word does not match here even when its text is the same, because its keyword is not
// None. Reserved words are tested with Is; this is for words such as Get, Module or Shared, which
// a script may also use as names.
bool IsWord(const Token& token, std::string_view word) {
  return token.kind == TokenKind::Identifier && token.keyword == Keyword::None && EqualsNoCase(token.text, word);
}

// Public, Protected and Private are words, not reserved.
std::optional<Scope> ScopeNamed(const Token& token) {
  if (IsWord(token, "Public")) return Scope::Public;
  if (IsWord(token, "Protected")) return Scope::Protected;
  if (IsWord(token, "Private")) return Scope::Private;
  return std::nullopt;
}

// In a module, Global is Public and Public is Protected: the scopes as
// Xojo's text format writes them.
std::optional<Scope> MemberScopeNamed(const Token& token, bool module) {
  if (!module) return ScopeNamed(token);
  // The order matters: Public has to be caught here, since ScopeNamed would read it as
  // Scope::Public. Protected and Private mean the same in a module as elsewhere and fall through
  // to ScopeNamed.
  if (IsWord(token, "Global")) return Scope::Public;
  if (IsWord(token, "Public")) return Scope::Protected;
  return ScopeNamed(token);
}

class Parser {
 public:
  // program_ stays null until Run points it at its own Program, so a parser made this way can be
  // used through Run alone.
  explicit Parser(std::string_view source) : tokens_(source) {}
  // For a part of a class in a text project file, into the program its
  // other parts go to.
  Parser(Program& program, const SourcePart& part) : tokens_(part.text, part.start), program_(&program) {}

  Program Run() {
    Program program;
    program_ = &program;
    // The gathered vectors belong to the Parser, which outlives this function's local program when
    // a parse throws. Declared after program, the guard is destroyed before it and empties them
    // while the program's memory still stands. Moving this line above the declaration would undo
    // that.
    const DropGathered dropGathered{*this};
    topLevel_ = true;
    ParseBlock(program.main);
    // ParseBlock also stops at a word that closes or divides a block. With no block open, a stray
    // End If or Next is left as the current token and is reported here.
    if (!AtEnd()) Unexpected(Current(), "a statement");
    return program;
  }

  // The part may hold the class line, with its Inherits and Implements, and blank lines. Members
  // are refused here; they come in through Members.
  void ClassHeader(ClassDecl& cls) {
    const DropGathered dropGathered{*this};
    while (Current().kind == TokenKind::EndOfLine) Skip();
    if (!IsClassStart()) Unexpected(Current(), "Class or Interface");
    ClassStart(cls);
    while (Current().kind == TokenKind::EndOfLine) Skip();
    if (!AtEnd()) Unexpected(Current(), "the members of " + cls.name);
  }

  void Members(ClassDecl& cls, Scope scope) {
    const DropGathered dropGathered{*this};
    // Set before the list is read, because MemberModifiers starts each member from this scope. A
    // scope written in the text still replaces it.
    unscoped_ = scope;
    MemberList(cls);
    // MemberList stops at any End without taking it, so an End left over once the members are read
    // becomes an error here.
    if (!AtEnd()) Unexpected(Current(), "the end of the member");
  }

  // Takes Get and Set blocks in either order until the part ends. Either may be missing, and a
  // part with neither leaves the property as it was; a second one of a kind is refused by
  // Accessor.
  void Accessors(PropertyDecl& property) {
    const DropGathered dropGathered{*this};
    for (;;) {
      while (Current().kind == TokenKind::EndOfLine) Skip();
      if (AtEnd()) return;
      if (!IsWord(Current(), "Get") && !IsWord(Current(), "Set")) Unexpected(Current(), "Get or Set");
      Accessor(property);
    }
  }

  ExprPtr Value() {
    const DropGathered dropGathered{*this};
    ExprPtr value = Expression();
    if (!AtEnd()) Unexpected(Current(), "the end of the value");
    return value;
  }

 private:
  // Nodes still gathered when a parse fails end before the program's
  // memory does.
  struct DropGathered {
    Parser& parser;
    ~DropGathered() {
      parser.gatheredStatements_.clear();
      parser.gatheredArgs_.clear();
    }
  };

  // What may stand before a member: Attributes( ... ), a scope, Shared.
  struct Modifiers {
    Scope scope = Scope::Public;
    bool scoped = false;  // a scope was written
    bool shared = false;
  };

  // --- Tokens.
  const Token& Current() { return tokens_.Peek(0); }
  const Token& Ahead(size_t n) { return tokens_.Peek(n); }
  bool AtEnd() { return Current().kind == TokenKind::EndOfFile; }
  bool AtLineEnd() { return Current().kind == TokenKind::EndOfLine || AtEnd(); }
  Token Take() { return tokens_.Take(); }
  // Takes the token and keeps only what the caller needs: no Token copy in
  // the frames of the recursive descent, which the depth guard counts on.
  void Skip() { tokens_.Skip(); }
  Pos TakePos() {
    const Pos pos = Current().pos;
    Skip();
    return pos;
  }
  // Reads the keyword before skipping, since Current refers to the token in the stream and not to
  // a copy. Callers use it where the current token is known to be one of two keywords and the
  // answer picks between them.
  Keyword TakeKeyword() {
    const Keyword keyword = Current().keyword;
    Skip();
    return keyword;
  }
  bool Is(Keyword keyword) {
    return Current().kind == TokenKind::Identifier && Current().keyword == keyword;
  }
  bool IsAhead(size_t n, Keyword keyword) {
    return Ahead(n).kind == TokenKind::Identifier && Ahead(n).keyword == keyword;
  }
  // Symbols are one or two characters: compared in place.
  bool IsSymbol(std::string_view symbol) {
    // The symbol must have one or two characters. Lengths are compared first, so text[1] is read
    // only when both have a second character, and "<" does not match "<=".
    const Token& token = Current();
    return token.kind == TokenKind::Symbol && token.text.size() == symbol.size() && token.text[0] == symbol[0] &&
           (symbol.size() == 1 || token.text[1] == symbol[1]);
  }
  bool Accept(Keyword keyword) {
    if (!Is(keyword)) return false;
    Skip();
    return true;
  }
  bool AcceptSymbol(std::string_view symbol) {
    if (!IsSymbol(symbol)) return false;
    Skip();
    return true;
  }
  // Being noreturn, it lets a function such as Primary end in a call to it without a return value.
  [[noreturn]] static void Unexpected(const Token& token, const std::string& expected) {
    throw ScriptError(token.pos, "expected " + expected + ", found " + Describe(token));
  }
  void Expect(Keyword keyword) {
    if (!Accept(keyword)) Unexpected(Current(), KeywordText(keyword));
  }
  void ExpectSymbol(std::string_view symbol) {
    // Appended, not "'" + a temporary: GCC 12 at -O2 takes that for an
    // overlapping copy (a -Wrestrict false positive).
    if (!AcceptSymbol(symbol)) Unexpected(Current(), std::string("'").append(symbol).append("'"));
  }
  void ExpectLineEnd() {
    // The end of the source counts as the end of a line, so the last line of a script needs no
    // line break after it.
    if (!AtLineEnd()) Unexpected(Current(), "the end of the line");
    Skip();
  }
  // A name: an identifier that is not a reserved word.
  Token Name(const std::string& what) {
    if (Current().kind != TokenKind::Identifier || Current().keyword != Keyword::None)
      Unexpected(Current(), what);
    return Take();
  }

  // --- Statements.

  // Statements up to a line that starts with a word that closes or divides
  // a block; the caller checks which.
  void ParseBlock(Block& block) {
    // An index, not an iterator: nested blocks push onto the same vector and may make it
    // reallocate. Statements below first belong to the enclosing blocks and must stay untouched.
    const size_t first = gatheredStatements_.size();
    for (;;) {
      while (Current().kind == TokenKind::EndOfLine) Skip();
      if (EndsBlock()) break;
      if (IsClassStart()) {
        // Both tests are needed. topLevel_ is false within a method, and comparing the block's
        // address with main refuses a class inside an If or a loop of the script, where topLevel_
        // is still true.
        if (!topLevel_ || &block != &program_->main)
          throw ScriptError(Current().pos, "a Class, Interface or Module is declared at the top level of the script only");
        auto cls = std::make_unique<ClassDecl>();
        ClassStart(*cls);
        MemberList(*cls);
        CloseClass(*cls);
        program_->classes.push_back(std::move(cls));
        continue;
      }
      if (IsMethodStart()) {
        if (!topLevel_ || &block != &program_->main)
          throw ScriptError(Current().pos, "a Sub or Function is declared at the top level of the script only");
        ParseMethod();
        continue;
      }
      // Break stops in Xojo's debugger; there is none to stop in here.
      if (IsWord(Current(), "Break") && Ahead(1).kind == TokenKind::EndOfLine) {
        Skip();
        ExpectLineEnd();
        continue;
      }
      // Statement runs to its end before the push, and any nested ParseBlock has by then taken its
      // own entries off again. The new statement therefore lands right after the earlier ones of
      // this block.
      gatheredStatements_.push_back(Statement());
    }
    MoveGathered(gatheredStatements_, first, block.statements);
  }

  bool EndsBlock() {
    if (AtEnd()) return true;
    // These words stop a block wherever they stand, without being consumed. The caller tests for
    // the one it expects, which is how a Wend inside an If comes to be reported as a missing End
    // If.
    if (Is(Keyword::End) || Is(Keyword::Else) || Is(Keyword::ElseIf) || Is(Keyword::Next) || Is(Keyword::Wend) ||
        Is(Keyword::Catch) || Is(Keyword::Finally) || Is(Keyword::Case) || Is(Keyword::Loop))
      return true;
    // What follows Exception decides: a line end or an identifier makes it a handler, as in
    // "Exception e As T", while "exception = x" or "exception.Name" stays a statement about a
    // variable. A handler line inside an open If or loop ends that block too, so the missing close
    // is reported there.
    return inMethod_ && IsExceptionHandler() &&
           (Ahead(1).kind == TokenKind::EndOfLine || Ahead(1).kind == TokenKind::Identifier);
  }

  // A block's statements and a call's arguments are gathered on a stack the
  // parser keeps (blocks hold blocks, arguments hold calls), then moved into
  // their node at their count: one allocation per list, of the size it
  // needs, rather than one per doubling.
  template <typename Node>
  static void MoveGathered(std::vector<Node>& gathered, size_t first, std::vector<Node>& into) {
    // The iterators are taken only now, after all pushing is done. Entries from first on are moved
    // out and then erased as empty shells, which leaves the list of the enclosing block or call on
    // top again.
    const auto from = gathered.begin() + static_cast<std::ptrdiff_t>(first);
    into.insert(into.end(), std::make_move_iterator(from), std::make_move_iterator(gathered.end()));
    gathered.erase(from, gathered.end());
  }

  // "Sub", "Function", and the same after Public, Private or Protected.
  bool IsMethodStart() {
    if (Is(Keyword::Sub) || Is(Keyword::Function)) return true;
    return ScopeNamed(Current()) && (IsAhead(1, Keyword::Sub) || IsAhead(1, Keyword::Function));
  }

  void ParseMethod() {
    if (ScopeNamed(Current())) Skip();  // a script's methods are all seen from everywhere
    program_->functions.push_back(MethodDeclaration(Modifiers{}, MethodRole::Plain));
  }

  // "Sub Name(parameters)" or "Function Name(parameters) As Type", then
  // the body up to End Sub or End Function; for an event definition, an
  // interface's method or a method in a class, the line alone.
  std::unique_ptr<Function> MethodDeclaration(const Modifiers& modifiers, MethodRole role) {
    auto function = std::make_unique<Function>();
    function->scope = modifiers.scope;
    function->shared = modifiers.shared;
    function->role = role;
    function->pos = Current().pos;
    // An event definition has no Sub or Function word to take, as Member has already skipped
    // Event. For the other roles the current token must be one of the two, which the callers check
    // first.
    if (role != MethodRole::Event) function->returns = TakeKeyword() == Keyword::Function;
    const char* what = role == MethodRole::Event ? "Event" : function->returns ? "Function" : "Sub";
    const Token& name = Name(std::string("the name of the ") + what);
    function->name = name.text;
    function->pos = name.pos;
    // The parentheses may be left out, and "()" is consumed by the second test, so the parameter
    // loop runs only when there is something between them.
    if (AcceptSymbol("(") && !AcceptSymbol(")")) {
      do function->params.push_back(ParameterDeclaration());
      while (AcceptSymbol(","));
      ExpectSymbol(")");
    }
    // An event has no word that says whether it returns a value, so an As after the parameters
    // decides it. The As is left in place for the next block to take.
    if (role == MethodRole::Event && Is(Keyword::As)) function->returns = true;
    if (function->returns) {
      Expect(Keyword::As);
      const Token& type = TypeName();
      function->resultName = type.text;
      function->resultPos = type.pos;
      function->resultArray = ArraySuffix();
    }
    ExpectLineEnd();
    if (role == MethodRole::Event) return function;
    if (role == MethodRole::Signature) {
      // A text project file may close an interface's method as if it had a body.
      while (Current().kind == TokenKind::EndOfLine && (IsAhead(1, Keyword::End) || IsAhead(1, Keyword::Sub))) Skip();
      // Both words are looked at before either is taken. The "End Interface" that closes the
      // interface itself must stay for CloseClass.
      if (Is(Keyword::End) && (IsAhead(1, Keyword::Sub) || IsAhead(1, Keyword::Function))) {
        Skip();
        Skip();
        ExpectLineEnd();
      }
      return function;
    }
    MethodBody(*function, what);
    return function;
  }

  // The statements up to End Sub or End Function (End Get, End Set for an
  // accessor), with the method's Exception handlers at its end.
  void MethodBody(Function& function, const char* what) {
    // The earlier value is put back at the end because a script may go on with top-level
    // statements after a method. inMethod_ can simply be cleared there, since methods do not nest:
    // ParseBlock refuses one while topLevel_ is false.
    const bool wasTopLevel = topLevel_;
    topLevel_ = false;
    inMethod_ = true;
    ParseBlock(function.body);
    if (IsExceptionHandler()) {
      // A method's Exception handlers at its end: the body runs as a Try
      // with them as its Catch clauses.
      auto handled = program_->NewStmt(StmtKind::Try, Current().pos);
      handled->blocks().body = std::move(function.body);
      // The body was just moved into the Try, so it is given a fresh Block before the Try becomes
      // its one statement. Each handler's own block stops at the next Exception line, which lets
      // the loop below collect several.
      function.body = Block();
      while (IsExceptionHandler()) handled->blocks().catches.push_back(CatchClauseOf("Exception"));
      function.body.statements.push_back(std::move(handled));
    }
    inMethod_ = false;
    topLevel_ = wasTopLevel;
    if (!Is(Keyword::End)) {
      // At the end of the source the error points at the method, since the last line would say
      // nothing about which method was left open.
      if (AtEnd()) throw ScriptError(function.pos, std::string("this ") + what + " has no End " + what);
      throw ScriptError(Current().pos, std::string("expected End ") + what + " to close " + function.name +
                                           ", found " + Describe(Current()));
    }
    Skip();
    // A bare End on its line closes a method or accessor. If a word follows, it must match: Sub or
    // Function by whether the method returns a value, Get or Set for an accessor. CloseWith is
    // stricter and wants the second word.
    if (!AtLineEnd()) {
      const bool accessor = function.role == MethodRole::Getter || function.role == MethodRole::Setter;
      if (!accessor) {
        Expect(function.returns ? Keyword::Function : Keyword::Sub);
      } else if (!IsWord(Current(), what)) {
        Unexpected(Current(), what);
      } else {
        Skip();
      }
    }
    ExpectLineEnd();
  }

  Parameter ParameterDeclaration() {
    Parameter param;
    // The words may come in any order and may be repeated. ByVal is accepted and leaves no mark on
    // the parameter.
    for (;;) {
      if (Accept(Keyword::Optional))
        param.optional = true;
      else if (Accept(Keyword::ParamArray))
        param.paramArray = true;
      else if (Accept(Keyword::ByRef))
        param.byRef = true;
      else if (Accept(Keyword::Assigns))
        param.assigns = true;
      else if (!Accept(Keyword::ByVal))
        break;
    }
    const Token& name = Name("a parameter name");
    param.name = name.text;
    param.pos = name.pos;
    if (IsSymbol("(") && Ahead(1).kind == TokenKind::Symbol && Ahead(1).text == ")") {
      Skip();
      Skip();
      param.isArray = true;
    }
    Expect(Keyword::As);
    const Token& type = TypeName();
    param.typeName = type.text;
    param.typePos = type.pos;
    // The parameter is an array if written "names() As String" or "names As String()". ArraySuffix
    // stands first so that its tokens are consumed even when the name already had parentheses.
    param.isArray = ArraySuffix() || param.isArray;
    if (AcceptSymbol("=")) param.defaultValue = Expression();
    return param;
  }

  // "()" after a type: an array of it.
  bool ArraySuffix() {
    // Nothing is consumed unless both parentheses are there, so a "(" with something after it is
    // left for the caller to take or refuse.
    if (!IsSymbol("(") || Ahead(1).kind != TokenKind::Symbol || Ahead(1).text != ")") return false;
    Skip();
    Skip();
    return true;
  }

  // --- Classes.

  Modifiers MemberModifiers(bool module) {
    Modifiers modifiers;
    modifiers.scope = unscoped_;
    for (;;) {
      // Without a "(" after it, Attributes is an ordinary name, so a member may be called that.
      if (IsWord(Current(), "Attributes") && Ahead(1).kind == TokenKind::Symbol && Ahead(1).text == "(") {
        // What the IDE notes about a member (Hidden, Deprecated): nothing to run.
        Skip();
        int open = 0;
        // The first token seen is the "(", which brings open to 1; the loop ends when the matching
        // ")" brings it back to 0. Nested parentheses within the attributes are therefore stepped
        // over whole, and a line that ends first is an error rather than a run into the next
        // member.
        do {
          if (AtLineEnd()) Unexpected(Current(), "')' to close the attributes");
          if (IsSymbol("(")) ++open;
          if (IsSymbol(")")) --open;
          Skip();
        } while (open > 0);
      } else if (const std::optional<Scope> scope = MemberScopeNamed(Current(), module)) {
        if (modifiers.scoped) Unexpected(Current(), "one scope");
        modifiers.scope = *scope;
        modifiers.scoped = true;
        Skip();
      } else if (IsWord(Current(), "Shared")) {
        // A word, not reserved, as the scopes are: scripts name variables so.
        modifiers.shared = true;
        Skip();
      } else {
        return modifiers;
      }
    }
  }

  // "[scope] Class", "[scope] Interface" or "[scope] Module".
  bool IsClassStart() {
    // Looks only, and consumes nothing, so ParseBlock can go on to ask whether a method or a
    // statement starts here.
    const size_t at = ScopeNamed(Current()) ? 1 : 0;
    return IsAhead(at, Keyword::Class) || IsAhead(at, Keyword::Interface) ||
           (IsWord(Ahead(at), "Module") && Ahead(at + 1).kind == TokenKind::Identifier &&
            (Ahead(at + 2).kind == TokenKind::EndOfLine || Ahead(at + 2).kind == TokenKind::EndOfFile));
  }

  // "[scope] Class Name", then Inherits and Implements on that line or on
  // lines of their own.
  void ClassStart(ClassDecl& cls) {
    if (const std::optional<Scope> scope = ScopeNamed(Current())) {
      cls.scope = *scope;
      Skip();
    }
    if (IsWord(Current(), "Module")) {
      Skip();
      cls.isModule = true;
    } else {
      cls.isInterface = TakeKeyword() == Keyword::Interface;
    }
    const Token& name = Name(cls.isModule      ? "the name of the module"
                             : cls.isInterface ? "the name of the interface"
                                               : "the name of the class");
    cls.name = program_->Hold(name.text);
    cls.pos = name.pos;
    // A module has no Inherits or Implements, so its line must end right after the name.
    if (cls.isModule) return ExpectLineEnd();
    for (;;) {
      // A line end is passed over only when Inherits or Implements starts the next line. Otherwise
      // it is the end of the header, and ExpectLineEnd takes it below.
      if (Current().kind == TokenKind::EndOfLine && (IsAhead(1, Keyword::Inherits) || IsAhead(1, Keyword::Implements)))
        Skip();
      if (Is(Keyword::Inherits)) {
        const Pos pos = TakePos();
        if (cls.isInterface) throw ScriptError(pos, "an interface inherits nothing; it may name interfaces it includes with Implements");
        // Catches a second Inherits, whether on the same line or on a line of its own. Implements
        // may be repeated, and its names add up in interfaces.
        if (!cls.superName.empty()) throw ScriptError(pos, "a class inherits from one class only");
        const Token super = TypeName();
        cls.superName = program_->Hold(super.text);
        cls.superPos = super.pos;
      } else if (Accept(Keyword::Implements)) {
        do {
          const Token type = TypeName();
          cls.interfaces.push_back({program_->Hold(type.text), type.pos});
        } while (AcceptSymbol(","));
      } else {
        ExpectLineEnd();
        return;
      }
    }
  }

  void CloseClass(const ClassDecl& cls) {
    // Modules are closed by hand because Module has no Keyword value for CloseWith to compare.
    if (cls.isModule) {
      if (!Is(Keyword::End) || !IsWord(Ahead(1), "Module")) {
        if (AtEnd()) throw ScriptError(cls.pos, "this Module has no End Module");
        throw ScriptError(Current().pos, "expected End Module to close the Module at line " +
                                             std::to_string(cls.pos.line) + ", found " + Describe(Current()));
      }
      Skip();
      Skip();
      return ExpectLineEnd();
    }
    const Keyword keyword = cls.isInterface ? Keyword::Interface : Keyword::Class;
    CloseWith(keyword, cls.pos, cls.isInterface ? "Interface" : "Class");
  }

  // Members up to the End that closes the class, or the end of the part.
  void MemberList(ClassDecl& cls) {
    for (;;) {
      while (Current().kind == TokenKind::EndOfLine) Skip();
      // Any End stops the list and is left in place. CloseClass then checks that it closes the
      // right kind of class, and Members treats it as an error.
      if (AtEnd() || Is(Keyword::End)) return;
      Member(cls);
    }
  }

  void Member(ClassDecl& cls) {
    // Taken before the modifiers, so that an error about the kind of member points at the start of
    // its declaration.
    const Pos pos = Current().pos;
    Modifiers modifiers = MemberModifiers(cls.isModule);
    if (cls.isModule) {
      if (Is(Keyword::Event)) throw ScriptError(pos, "a module has no events");
      // Every member of a module is marked shared, whether or not the word was written, as a
      // module has no instances.
      modifiers.shared = true;
    }
    if (cls.isInterface) {
      if (!Is(Keyword::Sub) && !Is(Keyword::Function))
        throw ScriptError(pos, "an interface declares methods (Sub or Function lines) only");
      cls.methods.push_back(MethodDeclaration(modifiers, MethodRole::Signature));
    } else if (Is(Keyword::Sub) || Is(Keyword::Function)) {
      cls.methods.push_back(MethodDeclaration(modifiers, MethodRole::Plain));
    } else if (Is(Keyword::Event)) {
      Skip();
      // "Event Sub Name()" is a handler with a body up to its End; "Event Name()" only defines the
      // event on one line. The Sub or Function stays in place, since MethodDeclaration takes it
      // for a Handler.
      const bool handler = Is(Keyword::Sub) || Is(Keyword::Function);
      cls.methods.push_back(MethodDeclaration(modifiers, handler ? MethodRole::Handler : MethodRole::Event));
    } else if (Is(Keyword::Const)) {
      Skip();
      cls.constants.push_back({modifiers.scope, ConstItem()});
      ExpectLineEnd();
    } else if (IsWord(Current(), "Enum")) {
      cls.enums.push_back(EnumDeclaration(modifiers));
    } else if (IsWord(Current(), "Property")) {
      // "Property Name As Type" alone is stored; Get and Set blocks after it
      // up to End Property make it computed.
      Skip();
      cls.properties.push_back(PropertyLine(modifiers));
      // PropertyLine has already taken the end of its own line. The test looks past at most one
      // more line end without consuming it, so a plain stored property leaves the next member as
      // it found it.
      if (IsWord(Ahead(0).kind == TokenKind::EndOfLine ? Ahead(1) : Ahead(0), "Get") ||
          IsWord(Ahead(0).kind == TokenKind::EndOfLine ? Ahead(1) : Ahead(0), "Set")) {
        // The reference stays good through the loop because Accessor adds to this property and not
        // to cls.properties. Anything here that pushed another property could move the elements
        // and leave it dangling.
        PropertyDecl& property = cls.properties.back();
        for (;;) {
          while (Current().kind == TokenKind::EndOfLine) Skip();
          if (!IsWord(Current(), "Get") && !IsWord(Current(), "Set")) break;
          Accessor(property);
        }
        if (!Is(Keyword::End) || !IsWord(Ahead(1), "Property"))
          throw ScriptError(AtEnd() ? property.pos : Current().pos,
                            AtEnd() ? "this Property has no End Property"
                                    : "expected End Property to close " + property.name + ", found " + Describe(Current()));
        Skip();
        Skip();
        ExpectLineEnd();
      }
    } else {
      // "[Var] Name As Type [= value]", as a text project file writes it.
      if (Is(Keyword::Var) || Is(Keyword::Dim)) Skip();
      cls.properties.push_back(PropertyLine(modifiers));
    }
  }

  // "Name[()] As Type [= value]" ending its line.
  PropertyDecl PropertyLine(const Modifiers& modifiers) {
    PropertyDecl property;
    property.scope = modifiers.scope;
    property.shared = modifiers.shared;
    const Token& name = Name("the name of a property");
    property.name = program_->Hold(name.text);
    property.pos = name.pos;
    if (AcceptSymbol("(")) {
      // "items(9) As Integer" gives an array with a bound, while "items() As Integer" and "items
      // As Integer()" give one without. Parentheses in both places would mean an array of arrays
      // and are refused below.
      property.isArray = true;
      if (!AcceptSymbol(")")) {
        property.bound = Expression();
        ExpectSymbol(")");
      }
    }
    Expect(Keyword::As);
    const Token type = TypeName();
    property.typeName = program_->Hold(type.text);
    property.typePos = type.pos;
    if (ArraySuffix()) {
      if (property.isArray) throw ScriptError(type.pos, "arrays of arrays are not supported");
      property.isArray = true;
    }
    if (AcceptSymbol("=")) property.init = Expression();
    ExpectLineEnd();
    return property;
  }

  // "Get" ... "End Get" or "Set[(value As Type)]" ... "End Set" of a
  // computed property; the setter's parameter is "value" unless named.
  void Accessor(PropertyDecl& property) {
    const bool get = IsWord(Current(), "Get");
    auto function = std::make_unique<Function>();
    function->name = property.name;
    function->pos = TakePos();
    function->scope = property.scope;
    function->shared = property.shared;
    function->role = get ? MethodRole::Getter : MethodRole::Setter;
    // The getter's result repeats the property's type, its position and whether it is an array, so
    // a type error can be reported where the property's type was written.
    if (get) {
      function->returns = true;
      function->resultName = property.typeName;
      function->resultPos = property.typePos;
      function->resultArray = property.isArray;
    } else if (AcceptSymbol("(")) {
      function->params.push_back(ParameterDeclaration());
      ExpectSymbol(")");
    } else {
      Parameter value;
      value.name = "value";
      value.pos = function->pos;
      value.typeName = property.typeName;
      value.typePos = property.typePos;
      value.isArray = property.isArray;
      function->params.push_back(std::move(value));
    }
    // One slot for each kind of accessor. It is tested before the body is parsed, so a second Get
    // is reported at its own line, and it is filled only once the body has parsed in full.
    std::unique_ptr<Function>& slot = get ? property.getter : property.setter;
    if (slot) throw ScriptError(function->pos, std::string("a second ") + (get ? "Get" : "Set") + " for " + property.name);
    ExpectLineEnd();
    MethodBody(*function, get ? "Get" : "Set");
    slot = std::move(function);
  }

  // "Enum Name [As Type]", one name [= value] a line, "End Enum".
  EnumDecl EnumDeclaration(const Modifiers& modifiers) {
    EnumDecl decl;
    decl.scope = modifiers.scope;
    // Kept apart from the name's position, so that an enum that is not closed is reported at the
    // word Enum.
    const Pos opened = TakePos();
    const Token& name = Name("the name of the enum");
    decl.name = program_->Hold(name.text);
    decl.pos = name.pos;
    if (Accept(Keyword::As)) decl.typeName = program_->Hold(TypeName().text);
    ExpectLineEnd();
    for (;;) {
      while (Current().kind == TokenKind::EndOfLine) Skip();
      if (Is(Keyword::End) || AtEnd()) break;
      decl.values.push_back(EnumValue());
    }
    if (!Is(Keyword::End) || !IsWord(Ahead(1), "Enum"))
      throw ScriptError(AtEnd() ? opened : Current().pos,
                        AtEnd() ? "this Enum has no End Enum" : "expected End Enum, found " + Describe(Current()));
    Skip();
    Skip();
    ExpectLineEnd();
    return decl;
  }

  std::pair<VarItem, Pos> EnumValue() {
    const Token& name = Name("the name of a value of the enum");
    VarItem item;
    item.name = program_->Hold(name.text);
    item.pos = name.pos;
    item.constant = true;
    const Pos pos = name.pos;
    // A value without "=" is stored with no init; no number is worked out for it here.
    if (AcceptSymbol("=")) item.init = Expression();
    ExpectLineEnd();
    return {std::move(item), pos};
  }

  StmtPtr Statement() {
    // Counts this statement for as long as it is being parsed, blocks included. Nested Ifs add up,
    // while statements that follow one another do not.
    Deeper deeper(*this, Current().pos);
    if (Is(Keyword::Var) || Is(Keyword::Dim) || Is(Keyword::Static)) return VarStatement();
    if (Is(Keyword::Const)) return ConstStatement();
    if (Is(Keyword::If)) return IfStatement();
    if (Is(Keyword::For)) return IsAhead(1, Keyword::Each) ? ForEachStatement() : ForStatement();
    if (Is(Keyword::While)) return WhileStatement();
    if (Is(Keyword::Do)) return DoStatement();
    if (Is(Keyword::Select)) return SelectStatement();
    if (Is(Keyword::Try)) return TryStatement();
    StmtPtr statement = Simple();
    // Simple leaves the line end alone because a single-line If calls it too and may go on with
    // Else. The block statements above each take their own last line end.
    ExpectLineEnd();
    return statement;
  }

  // What fits on one line of a single-line If: an assignment, a call, a
  // jump or a Raise.
  StmtPtr Simple() {
    // Refers to the token in the stream, so its position has to be read before the first Skip in
    // each of the branches below.
    const Token& first = Current();
    if (Is(Keyword::Exit) || Is(Keyword::Continue)) {
      auto statement = program_->NewStmt(Is(Keyword::Exit) ? StmtKind::Exit : StmtKind::Continue, first.pos);
      Skip();
      if (Accept(Keyword::For)) {
        statement->loop = LoopKind::For;
        if (Current().kind == TokenKind::Identifier && Current().keyword == Keyword::None) {
          // Exit For i: the loop of i, which may hold the one this is in.
          statement->target = program_->NewExpr(ExprKind::Name, Current().pos);
          statement->target->text = program_->Hold(Current().text);
          Skip();
        }
      } else if (Accept(Keyword::While))
        statement->loop = LoopKind::While;
      else if (Accept(Keyword::Do))
        statement->loop = LoopKind::Do;
      else if (statement->kind == StmtKind::Exit && (Accept(Keyword::Sub) || Accept(Keyword::Function)))
        statement->loop = LoopKind::Method;
      return statement;
    }
    if (Is(Keyword::Return)) {
      auto statement = program_->NewStmt(StmtKind::Return, TakePos());
      // Else ends a Return without a value in "If done Then Return Else n = 1". Without that test,
      // Else would be parsed as the value and refused.
      if (!AtLineEnd() && !Is(Keyword::Else)) statement->value = Expression();
      return statement;
    }
    if (Is(Keyword::Raise)) {
      auto statement = program_->NewStmt(StmtKind::Raise, TakePos());
      statement->value = Expression();
      return statement;
    }
    if (Is(Keyword::ReDim)) {
      auto statement = program_->NewStmt(StmtKind::ReDim, TakePos());
      const Token& name = Name("the array to resize");
      statement->target = program_->NewExpr(ExprKind::Name, name.pos);
      statement->target->text = program_->Hold(name.text);
      ExpectSymbol("(");
      // One bound is read, so a comma after it fails at the closing parenthesis.
      statement->value = Expression();
      ExpectSymbol(")");
      return statement;
    }
    if (Is(Keyword::AddHandler) || Is(Keyword::RemoveHandler)) {
      // AddHandler object.Event, AddressOf method
      auto statement = program_->NewStmt(
          Is(Keyword::AddHandler) ? StmtKind::AddHandler : StmtKind::RemoveHandler, first.pos);
      Skip();
      // Postfix and not Expression: the target is an object and its event, with no operators
      // around it.
      statement->target = Postfix();
      ExpectSymbol(",");
      statement->value = Expression();
      return statement;
    }
    if (Is(Keyword::RaiseEvent)) {
      auto statement = program_->NewStmt(StmtKind::Call, first.pos);
      statement->value = Primary();
      return statement;
    }
    // Call f(x): a Function run for what it does, its result let go.
    const bool discards = Accept(Keyword::Call);
    if (Current().kind != TokenKind::Identifier || Current().keyword != Keyword::None)
      Unexpected(Current(), discards ? "a method to call" : "a statement");
    // Postfix stops before any binary operator, so an "=" here is still unread and can be taken as
    // the assignment. Expression would have read "x = 1" as a comparison.
    ExprPtr target = Postfix();
    if (!discards && IsSymbol("=")) {
      auto statement = program_->NewStmt(StmtKind::Assign, Current().pos);
      Skip();
      statement->target = std::move(target);
      statement->value = Expression();
      return statement;
    }
    auto statement = program_->NewStmt(StmtKind::Call, target->pos);
    statement->discardsResult = discards;
    // Having parsed "Print a, b", Postfix returns just the name Print, and the arguments follow.
    // If the target is already a Call, nothing is added and the line has to end. A name or member
    // alone on its line stays as it is, with no Call node around it.
    if (!AtLineEnd() && !Is(Keyword::Else) && target->kind != ExprKind::Call) {
      // A call without parentheses: "Print a, b", "r.Divide s, t, 10, 0".
      auto call = program_->NewExpr(ExprKind::Call, target->pos);
      call->left = std::move(target);
      do call->call().args.push_back(Expression());
      while (AcceptSymbol(","));
      target = std::move(call);
    }
    statement->value = std::move(target);
    return statement;
  }

  StmtPtr VarStatement() {
    auto statement = program_->NewStmt(StmtKind::Var, Current().pos);
    const bool isStatic = TakeKeyword() == Keyword::Static;
    do {
      // Marks where the variables that share the next As begin. In "Var a, b As Integer, c As
      // String" the first group is items 0 and 1, and the second starts at 2, so String is not put
      // on a and b.
      const size_t groupStart = statement->vars.size();
      do {
        const Token& name = Name("a variable name");
        VarItem item;
        item.name = program_->Hold(name.text);
        item.pos = name.pos;
        if (AcceptSymbol("(")) {
          item.isArray = true;
          if (!AcceptSymbol(")")) {
            item.bound = Expression();
            if (IsSymbol(","))
              throw ScriptError(Current().pos, "arrays of more than one dimension are not supported");
            ExpectSymbol(")");
          }
        }
        statement->vars.push_back(std::move(item));
      } while (AcceptSymbol(","));
      Expect(Keyword::As);
      const bool isNew = Accept(Keyword::New);
      const Token& type = TypeName();
      // After As New, parentheses hold the constructor's arguments, as in "As New T()", and must
      // not be read as an array suffix.
      const bool arrayType = !isNew && ArraySuffix();
      for (size_t i = groupStart; i < statement->vars.size(); ++i) {
        VarItem& item = statement->vars[i];
        item.isStatic = isStatic;
        item.typeName = program_->Hold(type.text);
        item.typePos = type.pos;
        if (arrayType) {
          if (item.isArray) throw ScriptError(type.pos, "arrays of arrays are not supported");
          item.isArray = true;
        }
      }
      const bool single = statement->vars.size() == groupStart + 1;
      // The object is made by an ordinary New expression stored as the initial value, the same
      // kind of node that "= New T" gives.
      if (isNew) {
        if (!single) throw ScriptError(type.pos, "As New declares one variable at a time");
        if (statement->vars.back().isArray) throw ScriptError(type.pos, "As New makes one object, not an array");
        auto make = program_->NewExpr(ExprKind::New, type.pos);
        make->text = program_->Hold(type.text);
        NewArguments(*make);
        statement->vars.back().init = std::move(make);
      } else if (AcceptSymbol("=")) {
        // "Var a, b As T = v": each starts with a value of its own.
        statement->vars.back().init = Expression();
        for (size_t i = groupStart; i + 1 < statement->vars.size(); ++i)
          statement->vars[i].init = Copy(*statement->vars.back().init);
      }
    } while (AcceptSymbol(","));
    ExpectLineEnd();
    return statement;
  }

  StmtPtr ConstStatement() {
    // A local constant is a Var statement whose one item is marked constant by ConstItem.
    auto statement = program_->NewStmt(StmtKind::Var, Current().pos);
    Skip();
    statement->vars.push_back(ConstItem());
    ExpectLineEnd();
    return statement;
  }

  // "Name [As Type] = value" after Const.
  VarItem ConstItem() {
    const Token& name = Name("the name of the constant");
    VarItem item;
    item.name = program_->Hold(name.text);
    item.pos = name.pos;
    item.constant = true;
    if (Accept(Keyword::As)) {
      const Token& type = TypeName();
      item.typeName = program_->Hold(type.text);
      item.typePos = type.pos;
    }
    ExpectSymbol("=");
    item.init = Expression();
    return item;
  }

  // A type, dotted if it lives in a class or module (Timer.RunModes);
  // Global.T is T itself.
  Token TypeName() {
    if (Current().kind != TokenKind::Identifier || Current().keyword != Keyword::None)
      Unexpected(Current(), "a type");
    Token type = Take();
    // Only the first word must not be reserved; after a dot any identifier will do.
    // "Global.Timer.RunModes" becomes Timer when Global is dropped and then Timer.RunModes. The
    // position stays that of the first word.
    while (IsSymbol(".") && Ahead(1).kind == TokenKind::Identifier) {
      Skip();
      const Token part = Take();
      type.text = EqualsNoCase(type.text, "Global") ? part.text : type.text + "." + part.text;
    }
    return type;
  }

  StmtPtr IfStatement() {
    auto statement = program_->NewStmt(StmtKind::If, Current().pos);
    Skip();
    ExprPtr condition = Expression();
    const bool then = Accept(Keyword::Then);
    // Anything after Then on the same line makes this the single-line form, which has no End If.
    // Then may be left out of the block form, but a statement after the condition without it fails
    // at the line end below.
    if (then && !AtLineEnd()) {
      // The single-line form: If c Then statement [Else statement]
      Branch branch{std::move(condition), {}};
      branch.body.statements.push_back(Simple());
      statement->blocks().branches.push_back(std::move(branch));
      if (Accept(Keyword::Else)) {
        statement->blocks().otherwise.emplace();
        statement->blocks().otherwise->statements.push_back(Simple());
      }
      ExpectLineEnd();
      return statement;
    }
    ExpectLineEnd();
    for (;;) {
      // condition is moved from on each round. It is filled again after ElseIf before the loop
      // comes back here, so each branch owns its own.
      Branch branch{std::move(condition), {}};
      ParseBlock(branch.body);
      statement->blocks().branches.push_back(std::move(branch));
      if (!Accept(Keyword::ElseIf)) break;
      condition = Expression();
      Accept(Keyword::Then);
      ExpectLineEnd();
    }
    if (Accept(Keyword::Else)) {
      ExpectLineEnd();
      statement->blocks().otherwise.emplace();
      ParseBlock(*statement->blocks().otherwise);
    }
    CloseWith(Keyword::If, statement->pos, "If");
    return statement;
  }

  // "End If", "End Try": the block that began at the statement ends here.
  void CloseWith(Keyword keyword, Pos opened, const std::string& what) {
    // Both words must match, so a bare End does not close these blocks. At the end of the source
    // the error points at the opening statement; otherwise it points at the word found and names
    // the opening line.
    if (!Is(Keyword::End) || Ahead(1).kind != TokenKind::Identifier || Ahead(1).keyword != keyword) {
      if (AtEnd()) throw ScriptError(opened, "this " + what + " has no End " + what);
      throw ScriptError(Current().pos, "expected End " + what + " to close the " + what + " at line " +
                                           std::to_string(opened.line) + ", found " +
                                           Describe(Current()));
    }
    Skip();
    Skip();
    ExpectLineEnd();
  }

  void CloseFor(Stmt& statement) {
    // Serves For and For Each alike. Both set statement.head before they get here, and the name
    // check below depends on it.
    if (!Is(Keyword::Next))
      throw ScriptError(AtEnd() ? statement.pos : Current().pos,
                        AtEnd() ? "this For has no Next"
                                : "expected Next to close the For at line " + std::to_string(statement.pos.line) +
                                      ", found " + Describe(Current()));
    Skip();
    if (!AtLineEnd()) {
      const Token& again = Name("the loop variable or the end of the line");
      // The name after Next is optional, but if written it must be that of this loop, in any case
      // of letters. This catches crossed Next lines in nested loops.
      if (Lowered(again.text) != Lowered(statement.head->loopName))
        throw ScriptError(again.pos, "Next " + again.text + " does not match For " + statement.head->loopName);
    }
    ExpectLineEnd();
  }

  // "name [As Type]" after For or For Each.
  void LoopVariable(LoopHead& head) {
    const Token name = Name("a loop variable");
    head.loopName = name.text;
    head.loopPos = name.pos;
    if (Accept(Keyword::As)) {
      const Token type = TypeName();
      head.loopTypeName = type.text;
      head.loopTypePos = type.pos;
    }
  }

  StmtPtr ForStatement() {
    auto statement = program_->NewStmt(StmtKind::For, Current().pos);
    statement->head = std::make_unique<LoopHead>();
    Skip();
    LoopVariable(*statement->head);
    ExpectSymbol("=");
    statement->head->from = Expression();
    // The first Expression stops at To or DownTo, as neither is a binary operator. Without Step,
    // head->step stays unset; the sign of a written step is not looked at here.
    if (Accept(Keyword::DownTo)) {
      statement->head->downTo = true;
    } else {
      Expect(Keyword::To);
    }
    statement->head->to = Expression();
    if (Accept(Keyword::Step)) statement->head->step = Expression();
    ExpectLineEnd();
    ParseBlock(statement->blocks().body);
    CloseFor(*statement);
    return statement;
  }

  StmtPtr ForEachStatement() {
    auto statement = program_->NewStmt(StmtKind::ForEach, Current().pos);
    statement->head = std::make_unique<LoopHead>();
    Skip();
    Skip();
    LoopVariable(*statement->head);
    Expect(Keyword::In);
    // The value to go through is kept in from, the field that holds the start value in a counting
    // For.
    statement->head->from = Expression();
    ExpectLineEnd();
    ParseBlock(statement->blocks().body);
    CloseFor(*statement);
    return statement;
  }

  // Only the letters A to Z change, whatever the locale. Other bytes are kept, so two names that
  // differ in the case of an accented letter are not equal.
  static std::string Lowered(const std::string& text) {
    std::string result = text;
    for (char& c : result)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
  }

  StmtPtr WhileStatement() {
    auto statement = program_->NewStmt(StmtKind::While, Current().pos);
    Skip();
    // A While is stored as one branch, a condition with its body, in the same list an If uses.
    Branch branch{Expression(), {}};
    ExpectLineEnd();
    ParseBlock(branch.body);
    statement->blocks().branches.push_back(std::move(branch));
    if (!Is(Keyword::Wend))
      throw ScriptError(AtEnd() ? statement->pos : Current().pos,
                        AtEnd() ? "this While has no Wend"
                                : "expected Wend to close the While at line " +
                                      std::to_string(statement->pos.line) + ", found " + Describe(Current()));
    Skip();
    ExpectLineEnd();
    return statement;
  }

  StmtPtr DoStatement() {
    auto statement = program_->NewStmt(StmtKind::Do, Current().pos);
    Skip();
    // The condition may stand after Do, after Loop, at both or at neither, and each has its own
    // flag for Until. Nothing here refuses a loop that has both or none.
    if (Is(Keyword::Until) || Is(Keyword::While)) {
      statement->topUntil = TakeKeyword() == Keyword::Until;
      statement->blocks().topCondition = Expression();
    }
    ExpectLineEnd();
    ParseBlock(statement->blocks().body);
    if (!Is(Keyword::Loop))
      throw ScriptError(AtEnd() ? statement->pos : Current().pos,
                        AtEnd() ? "this Do has no Loop"
                                : "expected Loop to close the Do at line " + std::to_string(statement->pos.line) +
                                      ", found " + Describe(Current()));
    Skip();
    if (Is(Keyword::Until) || Is(Keyword::While)) {
      statement->bottomUntil = TakeKeyword() == Keyword::Until;
      statement->blocks().bottomCondition = Expression();
    }
    ExpectLineEnd();
    return statement;
  }

  StmtPtr SelectStatement() {
    auto statement = program_->NewStmt(StmtKind::Select, Current().pos);
    Skip();
    Expect(Keyword::Case);
    statement->value = Expression();
    ExpectLineEnd();
    while (Current().kind == TokenKind::EndOfLine) Skip();
    for (;;) {
      // This test comes before Accept, which would consume the Case of "Case Else". A bare Else is
      // taken the same way. The break makes it the last clause: a Case after it is reported as a
      // missing End Select.
      if (Is(Keyword::Else) || (Is(Keyword::Case) && IsAhead(1, Keyword::Else))) {
        if (Is(Keyword::Case)) Skip();
        Skip();
        ExpectLineEnd();
        statement->blocks().otherwise.emplace();
        ParseBlock(*statement->blocks().otherwise);
        break;
      }
      // A Select without any Case is accepted. A statement between the Select line and the first
      // Case ends the loop too, and CloseWith then reports it.
      if (!Accept(Keyword::Case)) break;
      CaseClause clause;
      do clause.tests.push_back(CaseTestOf());
      while (AcceptSymbol(","));
      ExpectLineEnd();
      ParseBlock(clause.body);
      statement->blocks().cases.push_back(std::move(clause));
    }
    CloseWith(Keyword::Select, statement->pos, "Select");
    return statement;
  }

  CaseTest CaseTestOf() {
    CaseTest test;
    test.pos = Current().pos;
    if (Accept(Keyword::IsA)) {
      test.kind = CaseTest::IsA;
      test.className = TypeName().text;
      return test;
    }
    if (Accept(Keyword::Is)) {
      test.kind = CaseTest::Compare;
      // A comparison symbol; the keyword Is is none here.
      const OperatorRow* comparison = Current().kind == TokenKind::Symbol ? BinaryOperator(Current()) : nullptr;
      if (!comparison || comparison->level != Level::Comparison) Unexpected(Current(), "a comparison after Case Is");
      test.op = comparison->op;
      Skip();
      // Starts above the comparison level, so "Case Is < n + 1" compares with n + 1, while a
      // second comparison is left unread and refused.
      test.low = Operators(Level::Additive);
      return test;
    }
    // "Case 1 To 5, 9" gives two tests: a range with low 1 and high 5, then one with low 9. The
    // caller's loop takes the comma.
    test.low = Expression();
    if (Accept(Keyword::To)) {
      test.kind = CaseTest::Range;
      test.high = Expression();
    }
    return test;
  }

  // "Catch [e [As Class]]" or a method's "Exception [e [As Class]]", and
  // the block after it.
  CatchClause CatchClauseOf(const char* word) {
    CatchClause clause;
    // Takes whichever word opened the clause, the keyword Catch or the plain word Exception, so
    // both callers leave it as the current token. If a variable follows, the clause's position
    // moves to its name.
    clause.pos = TakePos();
    if (!AtLineEnd()) {
      const Token& name = Name(std::string("a variable name after ") + word);
      clause.name = name.text;
      clause.pos = name.pos;
      if (Accept(Keyword::As)) {
        const Token& type = TypeName();
        clause.className = type.text;
        clause.classPos = type.pos;
      }
    }
    ExpectLineEnd();
    ParseBlock(clause.body);
    return clause;
  }

  // "Exception" starting a line of a method's own body (a word, not reserved).
  bool IsExceptionHandler() {
    return Current().kind == TokenKind::Identifier && Current().keyword == Keyword::None &&
           Lowered(Current().text) == "exception";
  }

  StmtPtr TryStatement() {
    auto statement = program_->NewStmt(StmtKind::Try, Current().pos);
    Skip();
    ExpectLineEnd();
    ParseBlock(statement->blocks().body);
    while (Is(Keyword::Catch)) statement->blocks().catches.push_back(CatchClauseOf("Catch"));
    if (Accept(Keyword::Finally)) {
      ExpectLineEnd();
      // The Finally block is kept in otherwise, where an If keeps its Else. A Try with neither
      // Catch nor Finally is accepted.
      statement->blocks().otherwise.emplace();
      ParseBlock(*statement->blocks().otherwise);
    }
    CloseWith(Keyword::Try, statement->pos, "Try");
    return statement;
  }

  // --- Expressions, loosest binding first, as Xojo binds them: Or Xor,
  // And, comparisons and Is, + -, * / \ Mod, Not, unary -, ^ (grouping to
  // the right), IsA, then member access and calls.

  // Deep enough for any script a person writes; a limit keeps a generated
  // one from running the parser, the binder or the interpreter out of stack.
  static constexpr int kMaxDepth = 128;

  // Counts nesting over statements and expressions together. For "x = ((1))" the statement makes
  // 1, the value 2, and each pair of parentheses one more, so 4 in all. The 129th level throws;
  // the destructor does not run then, but the failed parser is dropped anyway.
  struct Deeper {
    Deeper(Parser& p, Pos pos) : parser(p) {
      if (++parser.depth_ > kMaxDepth) throw ScriptError(pos, "nested too deeply");
    }
    ~Deeper() { --parser.depth_; }
    Parser& parser;
  };

  ExprPtr Expression() {
    Deeper deeper(*this, Current().pos);
    return Operators(Level::Or);
  }

  // A fresh copy of a tree the parser made, with nothing bound in it yet.
  ExprPtr Copy(const Expr& from) {
    // The recursion is no deeper than the tree, whose height Bounded keeps within kMaxDepth while
    // it is built.
    auto node = program_->NewExpr(from.kind, from.pos);
    node->op = from.op;
    node->boolean = from.boolean;
    node->parenthesised = from.parenthesised;
    node->height = from.height;
    // Follows Primary, which fills number for a Double and integer for the other kinds that hold a
    // number. A field added to Expr that the parser sets has to be copied here as well, or "Var a,
    // b As T = v" would lose it for a.
    if (from.kind == ExprKind::Double) {
      node->number = from.number;
    } else {
      node->integer = from.integer;
    }
    node->text = from.text;
    if (from.left) node->left = Copy(*from.left);
    if (from.right) node->right = Copy(*from.right);
    for (const ExprPtr& arg : from.call().args) node->call().args.push_back(Copy(*arg));
    return node;
  }

  ExprPtr Binary(Op op, Pos pos, ExprPtr left, ExprPtr right) {
    auto node = program_->NewExpr(ExprKind::Binary, pos);
    node->op = op;
    node->left = std::move(left);
    node->right = std::move(right);
    return Bounded(std::move(node));
  }

  // A long chain such as 1 + 1 + ... is parsed in a loop but makes a deep
  // tree, which everything after the parser walks recursively.
  static ExprPtr Bounded(ExprPtr node) {
    int below = 0;
    // Each operator in a chain puts the earlier ones one level further down on the left, so the
    // height grows by one per operator although depth_ does not. Arguments count as children too.
    for (const Expr* child : {node->left.get(), node->right.get()})
      if (child) below = std::max<int>(below, child->height);
    for (const ExprPtr& arg : std::as_const(*node).call().args) below = std::max<int>(below, arg->height);
    if (below + 1 > kMaxDepth) throw ScriptError(node->pos, "nested too deeply");
    // The height goes into a uint8_t, and the check above keeps it at 128 or less. Raising
    // kMaxDepth past 255 would make this cast wrap round.
    node->height = static_cast<uint8_t>(below + 1);
    return node;
  }

  // The operands and binary operators from level on: one look at each
  // token after an operand, however many levels there are.
  ExprPtr Operators(Level level) {
    ExprPtr left = NotExpr();
    for (;;) {
      const OperatorRow* found = BinaryOperator(Current());
      if (!found || found->level < level) return left;
      const Pos pos = TakePos();
      // The right side takes only operators that bind tighter than this one, which groups equal
      // levels to the left. For "a - b * c - d" the first right side reads b * c and stops at the
      // second minus, giving (a - (b * c)) - d. This needs the values of Level to run without gaps
      // from loosest to tightest.
      left = Binary(found->op, pos, std::move(left), Operators(static_cast<Level>(static_cast<int>(found->level) + 1)));
    }
  }

  ExprPtr NotExpr() {
    // Not is read as part of an operand, so "Not a = b" is (Not a) = b. The guard is needed
    // because a run of Nots recurses here without passing through Expression.
    if (Is(Keyword::Not)) {
      Deeper deeper(*this, Current().pos);
      auto node = program_->NewExpr(ExprKind::Unary, TakePos());
      node->op = Op::Not;
      node->left = NotExpr();
      return Bounded(std::move(node));
    }
    return Negation();
  }

  ExprPtr Negation() {
    if (IsSymbol("-") || IsSymbol("+")) {
      Deeper deeper(*this, Current().pos);
      // A plus sign leaves no node, but it still recurses, so it counts against the depth limit
      // like a minus.
      if (IsSymbol("+")) {
        Skip();
        return Negation();
      }
      auto node = program_->NewExpr(ExprKind::Unary, TakePos());
      node->op = Op::Negate;
      node->left = Negation();
      return Bounded(std::move(node));
    }
    // Power is read below the sign, so "-2 ^ 2" is -(2 ^ 2), which is -4.
    return Power();
  }

  // a ^ b ^ c is a ^ (b ^ c); the exponent may have a sign.
  ExprPtr Power() {
    ExprPtr left = IsAExpr();
    if (!IsSymbol("^")) return left;
    Deeper deeper(*this, Current().pos);
    const Pos pos = TakePos();
    return Binary(Op::Power, pos, std::move(left), PowerOperand());
  }

  ExprPtr PowerOperand() {
    if (IsSymbol("-") || IsSymbol("+")) {
      Deeper deeper(*this, Current().pos);
      const bool plus = Current().text == "+";
      const Pos pos = TakePos();
      // The sign takes in the whole power after it: "2 ^ -3 ^ 2" becomes 2 ^ (-(3 ^ 2)). Going
      // back to Power at the end is what makes the operator group to the right.
      if (plus) return PowerOperand();
      auto node = program_->NewExpr(ExprKind::Unary, pos);
      node->op = Op::Negate;
      node->left = PowerOperand();
      return Bounded(std::move(node));
    }
    return Power();
  }

  ExprPtr IsAExpr() {
    ExprPtr left = Postfix();
    // A loop, so "a IsA B IsA C" groups to the left. The type's name is kept both as the node's
    // text and as a Name node on its right.
    while (Is(Keyword::IsA)) {
      const Pos pos = TakePos();
      const Token& type = TypeName();
      auto node = program_->NewExpr(ExprKind::Binary, pos);
      node->op = Op::IsA;
      node->left = std::move(left);
      node->text = program_->Hold(type.text);
      node->right = program_->NewExpr(ExprKind::Name, type.pos);
      node->right->text = program_->Hold(type.text);
      left = Bounded(std::move(node));
    }
    return left;
  }

  // Builds the chain from the inside out: "a.b(1).c" is the member c of a call, whose left is the
  // member b of a. An array element looks the same as a call here, so "a(1) = 2" is an assignment
  // whose target is a Call node.
  ExprPtr Postfix() {
    ExprPtr node = Primary();
    for (;;) {
      if (IsSymbol(".")) {
        Skip();
        // After a dot any word names a member, reserved or not.
        if (Current().kind != TokenKind::Identifier) Unexpected(Current(), "a member name after '.'");
        const Token name = Take();
        auto member = program_->NewExpr(ExprKind::Member, name.pos);
        member->text = program_->Hold(name.text);
        member->left = std::move(node);
        node = Bounded(std::move(member));
      } else if (IsSymbol("(")) {
        // The position is read from node before the next line moves it away.
        auto call = program_->NewExpr(ExprKind::Call, node->pos);
        call->left = std::move(node);
        Arguments(*call);
        node = Bounded(std::move(call));
      } else {
        return node;
      }
    }
  }

  // pairs: New Dictionary(key : value, ...), the keys and values in turn.
  void Arguments(Expr& call, bool pairs = false) {
    ExpectSymbol("(");
    // Set even for empty parentheses, so that "f()" can be told from a call written without them.
    call.parenthesised = true;
    if (AcceptSymbol(")")) return;
    const size_t first = gatheredArgs_.size();
    do {
      // Expression may parse calls that use the same stack. For "f(1, g(2, 3))", f starts at 0 and
      // pushes 1; g starts at 1, pushes 2 and 3 and takes them away again; then g's node is
      // pushed, and f gets two arguments.
      gatheredArgs_.push_back(Expression());
      if (pairs) {
        ExpectSymbol(":");
        // Each pair adds two entries, so the finished list has the keys at even places and the
        // values at odd ones.
        gatheredArgs_.push_back(Expression());
      } else if (IsSymbol(":")) {
        throw ScriptError(Current().pos, "a key : value pair goes only into New Dictionary( )");
      }
    } while (AcceptSymbol(","));
    ExpectSymbol(")");
    MoveGathered(gatheredArgs_, first, call.call().args);
  }

  void NewArguments(Expr& make) {
    // The parentheses after New are optional. Pairs are allowed by the name of the type alone,
    // compared without regard to case, and "Global.Dictionary" passes too since TypeName drops
    // Global.
    if (IsSymbol("(")) Arguments(make, EqualsNoCase(make.text, "Dictionary"));
  }

  ExprPtr Primary() {
    // A reference into the stream, so each case reads what it needs before skipping. The error at
    // the end may still use it, because the paths that reach it have consumed nothing.
    const Token& token = Current();
    switch (token.kind) {
      case TokenKind::Integer: {
        auto node = program_->NewExpr(ExprKind::Integer, token.pos);
        node->integer = Current().integer;
        Skip();
        return node;
      }
      case TokenKind::Double: {
        auto node = program_->NewExpr(ExprKind::Double, token.pos);
        node->number = Current().number;
        Skip();
        return node;
      }
      case TokenKind::String: {
        auto node = program_->NewExpr(ExprKind::String, token.pos);
        node->text = program_->Hold(Current().text);
        Skip();
        return node;
      }
      case TokenKind::Color: {
        auto node = program_->NewExpr(ExprKind::Color, token.pos);
        node->integer = Current().integer;
        node->text = program_->Hold(Current().text);
        Skip();
        return node;
      }
      case TokenKind::Symbol:
        if (token.text == "(") {
          Skip();
          ExprPtr inner = Expression();
          ExpectSymbol(")");
          // The inner tree is returned as it is, with no node or mark for the parentheses; the
          // grouping shows only in the shape of the tree.
          return inner;
        }
        break;
      case TokenKind::Identifier:
        switch (token.keyword) {
          case Keyword::None: {
            auto node = program_->NewExpr(ExprKind::Name, token.pos);
            node->text = program_->Hold(Current().text);
        Skip();
            return node;
          }
          case Keyword::True:
          case Keyword::False: {
            auto node = program_->NewExpr(ExprKind::Boolean, token.pos);
            node->boolean = TakeKeyword() == Keyword::True;
            return node;
          }
          case Keyword::Nil:
            return program_->NewExpr(ExprKind::Nil, TakePos());
          case Keyword::If: {
            // If(condition, value, value): the one the condition picks is evaluated.
            auto node = program_->NewExpr(ExprKind::Conditional, TakePos());
            if (!IsSymbol("(")) Unexpected(Current(), "'(' after If in an expression");
            Arguments(*node);
            // Arguments takes any number of values, so the count is checked afterwards. The
            // condition is args[0], and the two values follow it.
            if (node->call().args.size() != 3)
              throw ScriptError(node->pos, "If( ) takes a condition and two values");
            return Bounded(std::move(node));
          }
          case Keyword::AddressOf:
          case Keyword::WeakAddressOf: {
            auto node = program_->NewExpr(ExprKind::AddressOf, token.pos);
            // The boolean field, which holds the value of True and False literals, here tells
            // WeakAddressOf from AddressOf.
            node->boolean = TakeKeyword() == Keyword::WeakAddressOf;
            if (Current().kind != TokenKind::Identifier || Current().keyword != Keyword::None)
              Unexpected(Current(), "a method after AddressOf");
            node->left = Postfix();
            return Bounded(std::move(node));
          }
          case Keyword::RaiseEvent: {
            auto node = program_->NewExpr(ExprKind::RaiseEvent, TakePos());
            const Token& name = Name("the name of an event");
            auto event = program_->NewExpr(ExprKind::Name, name.pos);
            event->text = program_->Hold(name.text);
            if (IsSymbol("(")) {
              auto call = program_->NewExpr(ExprKind::Call, event->pos);
              call->left = std::move(event);
              Arguments(*call);
              event = Bounded(std::move(call));
            }
            // left is the event's bare name if there are no parentheses, or else a Call around
            // that name.
            node->left = std::move(event);
            return Bounded(std::move(node));
          }
          case Keyword::New: {
            const Pos pos = TakePos();
            const Token& type = TypeName();
            auto node = program_->NewExpr(ExprKind::New, pos);
            node->text = program_->Hold(type.text);
            NewArguments(*node);
            return Bounded(std::move(node));
          }
          default:
            break;
        }
        break;
      default:
        break;
    }
    Unexpected(token, "an expression");
  }

  TokenStream tokens_;
  // Shared by all open blocks, the innermost on top; gatheredArgs_ does the same for open calls.
  // Both are empty again after a successful parse.
  std::vector<StmtPtr> gatheredStatements_;
  std::vector<ExprPtr> gatheredArgs_;
  int depth_ = 0;
  // Not owned. It points to Run's local Program or to the one the caller passed in, which must
  // outlive the Parser.
  Program* program_ = nullptr;
  // Says only that no method body is open. It stays true inside an If or a loop of the script,
  // which is why ParseBlock compares blocks as well.
  bool topLevel_ = true;
  bool inMethod_ = false;  // a line starting with Exception ends the block: a method's handler
  Scope unscoped_ = Scope::Public;  // of a class's member written without a scope
};

}  // namespace

// The Parser is a temporary, and the Program is returned only once the whole source has been read;
// an error throws, and no partial tree comes back.
Program Parse(std::string_view source) { return Parser(source).Run(); }

void ParseClassHeader(Program& program, ClassDecl& cls, const SourcePart& part) {
  Parser(program, part).ClassHeader(cls);
}

// scope is what a member gets if its text names none. The members are added to cls as they are
// read, so those read before an error are already there when it is thrown.
void ParseMembers(Program& program, ClassDecl& cls, const SourcePart& part, Scope scope) {
  Parser(program, part).Members(cls, scope);
}

void ParseAccessors(Program& program, PropertyDecl& property, const SourcePart& part) {
  Parser(program, part).Accessors(property);
}

ExprPtr ParseValue(Program& program, const SourcePart& part) { return Parser(program, part).Value(); }

}  // namespace plughost
