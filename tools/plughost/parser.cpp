#include "parser.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "lexer.h"
#include "operators.h"

namespace plughost {

constinit const CallParts kNoCallParts{};
constinit const StmtParts kNoStmtParts{};

namespace {

class Parser {
 public:
  explicit Parser(std::string_view source) : tokens_(source) {}

  Program Run() {
    Program program;
    program_ = &program;
    // Nodes still gathered when a parse fails end before the program's
    // memory does.
    struct DropGathered {
      Parser& parser;
      ~DropGathered() {
        parser.gatheredStatements_.clear();
        parser.gatheredArgs_.clear();
      }
    } dropGathered{*this};
    topLevel_ = true;
    ParseBlock(program.main);
    if (!AtEnd()) Unexpected(Current(), "a statement");
    return program;
  }

 private:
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
    const size_t first = gatheredStatements_.size();
    for (;;) {
      while (Current().kind == TokenKind::EndOfLine) Skip();
      if (EndsBlock()) break;
      if (IsMethodStart()) {
        if (!topLevel_ || &block != &program_->main)
          throw ScriptError(Current().pos, "a Sub or Function is declared at the top level of the script only");
        ParseMethod();
        continue;
      }
      gatheredStatements_.push_back(Statement());
    }
    MoveGathered(gatheredStatements_, first, block.statements);
  }

  bool EndsBlock() {
    if (AtEnd()) return true;
    if (Is(Keyword::End) || Is(Keyword::Else) || Is(Keyword::ElseIf) || Is(Keyword::Next) || Is(Keyword::Wend) ||
        Is(Keyword::Catch) || Is(Keyword::Finally) || Is(Keyword::Case) || Is(Keyword::Loop))
      return true;
    return inMethod_ && IsExceptionHandler() &&
           (Ahead(1).kind == TokenKind::EndOfLine || Ahead(1).kind == TokenKind::Identifier);
  }

  // A block's statements and a call's arguments are gathered on a stack the
  // parser keeps (blocks hold blocks, arguments hold calls), then moved into
  // their node at their count: one allocation per list, of the size it
  // needs, rather than one per doubling.
  template <typename Node>
  static void MoveGathered(std::vector<Node>& gathered, size_t first, std::vector<Node>& into) {
    const auto from = gathered.begin() + static_cast<std::ptrdiff_t>(first);
    into.insert(into.end(), std::make_move_iterator(from), std::make_move_iterator(gathered.end()));
    gathered.erase(from, gathered.end());
  }

  // "Sub", "Function", and the same after Public, Private or Protected.
  bool IsMethodStart() {
    if (Is(Keyword::Sub) || Is(Keyword::Function)) return true;
    if (Current().kind != TokenKind::Identifier || Current().keyword != Keyword::None) return false;
    const std::string& w = Current().text;
    const bool scope = Lowered(w) == "public" || Lowered(w) == "private" || Lowered(w) == "protected";
    return scope && (IsAhead(1, Keyword::Sub) || IsAhead(1, Keyword::Function));
  }

  void ParseMethod() {
    if (Current().keyword == Keyword::None) Skip();  // Public, Private, Protected
    auto function = std::make_unique<Function>();
    function->pos = Current().pos;
    function->returns = TakeKeyword() == Keyword::Function;
    const char* what = function->returns ? "Function" : "Sub";
    const Token& name = Name(std::string("the name of the ") + what);
    function->name = name.text;
    function->pos = name.pos;
    if (AcceptSymbol("(") && !AcceptSymbol(")")) {
      do function->params.push_back(ParameterDeclaration());
      while (AcceptSymbol(","));
      ExpectSymbol(")");
    }
    if (function->returns) {
      Expect(Keyword::As);
      const Token& type = TypeName();
      function->resultName = type.text;
      function->resultPos = type.pos;
      function->resultArray = ArraySuffix();
    }
    ExpectLineEnd();
    topLevel_ = false;
    inMethod_ = true;
    ParseBlock(function->body);
    if (IsExceptionHandler()) {
      // A method's Exception handlers at its end: the body runs as a Try
      // with them as its Catch clauses.
      auto handled = program_->NewStmt(StmtKind::Try, Current().pos);
      handled->blocks().body = std::move(function->body);
      function->body = Block();
      while (IsExceptionHandler()) handled->blocks().catches.push_back(CatchClauseOf("Exception"));
      function->body.statements.push_back(std::move(handled));
    }
    inMethod_ = false;
    topLevel_ = true;
    if (!Is(Keyword::End)) {
      if (AtEnd()) throw ScriptError(function->pos, std::string("this ") + what + " has no End " + what);
      throw ScriptError(Current().pos, std::string("expected End ") + what + " to close " + function->name +
                                           ", found " + Describe(Current()));
    }
    Skip();
    if (!AtLineEnd()) Expect(function->returns ? Keyword::Function : Keyword::Sub);
    ExpectLineEnd();
    program_->functions.push_back(std::move(function));
  }

  Parameter ParameterDeclaration() {
    Parameter param;
    for (;;) {
      if (Accept(Keyword::Optional))
        param.optional = true;
      else if (Accept(Keyword::ParamArray))
        param.paramArray = true;
      else if (Accept(Keyword::ByRef))
        param.byRef = true;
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
    param.isArray = ArraySuffix() || param.isArray;
    if (AcceptSymbol("=")) param.defaultValue = Expression();
    return param;
  }

  // "()" after a type: an array of it.
  bool ArraySuffix() {
    if (!IsSymbol("(") || Ahead(1).kind != TokenKind::Symbol || Ahead(1).text != ")") return false;
    Skip();
    Skip();
    return true;
  }

  StmtPtr Statement() {
    Deeper deeper(*this, Current().pos);
    if (Is(Keyword::Var) || Is(Keyword::Dim)) return VarStatement();
    if (Is(Keyword::Const)) return ConstStatement();
    if (Is(Keyword::If)) return IfStatement();
    if (Is(Keyword::For)) return IsAhead(1, Keyword::Each) ? ForEachStatement() : ForStatement();
    if (Is(Keyword::While)) return WhileStatement();
    if (Is(Keyword::Do)) return DoStatement();
    if (Is(Keyword::Select)) return SelectStatement();
    if (Is(Keyword::Try)) return TryStatement();
    StmtPtr statement = Simple();
    ExpectLineEnd();
    return statement;
  }

  // What fits on one line of a single-line If: an assignment, a call, a
  // jump or a Raise.
  StmtPtr Simple() {
    const Token& first = Current();
    if (Is(Keyword::Exit) || Is(Keyword::Continue)) {
      auto statement = program_->NewStmt(Is(Keyword::Exit) ? StmtKind::Exit : StmtKind::Continue, first.pos);
      Skip();
      if (Accept(Keyword::For))
        statement->loop = LoopKind::For;
      else if (Accept(Keyword::While))
        statement->loop = LoopKind::While;
      else if (Accept(Keyword::Do))
        statement->loop = LoopKind::Do;
      else if (statement->kind == StmtKind::Exit && (Accept(Keyword::Sub) || Accept(Keyword::Function)))
        statement->loop = LoopKind::Method;
      return statement;
    }
    if (Is(Keyword::Return)) {
      auto statement = program_->NewStmt(StmtKind::Return, TakePos());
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
      statement->value = Expression();
      ExpectSymbol(")");
      return statement;
    }
    if (first.kind != TokenKind::Identifier || first.keyword != Keyword::None) Unexpected(first, "a statement");
    ExprPtr target = Postfix();
    if (IsSymbol("=")) {
      auto statement = program_->NewStmt(StmtKind::Assign, Current().pos);
      Skip();
      statement->target = std::move(target);
      statement->value = Expression();
      return statement;
    }
    auto statement = program_->NewStmt(StmtKind::Call, target->pos);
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
    Skip();
    do {
      const size_t groupStart = statement->vars.size();
      do {
        const Token& name = Name("a variable name");
        VarItem item{program_->Hold(name.text), name.pos, {}, {}, nullptr, -1, {}, false, nullptr, false, false};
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
      const bool arrayType = !isNew && ArraySuffix();
      for (size_t i = groupStart; i < statement->vars.size(); ++i) {
        VarItem& item = statement->vars[i];
        item.typeName = program_->Hold(type.text);
        item.typePos = type.pos;
        if (arrayType) {
          if (item.isArray) throw ScriptError(type.pos, "arrays of arrays are not supported");
          item.isArray = true;
        }
      }
      const bool single = statement->vars.size() == groupStart + 1;
      if (isNew) {
        if (!single) throw ScriptError(type.pos, "As New declares one variable at a time");
        if (statement->vars.back().isArray) throw ScriptError(type.pos, "As New makes one object, not an array");
        auto make = program_->NewExpr(ExprKind::New, type.pos);
        make->text = program_->Hold(type.text);
        if (IsSymbol("(")) Arguments(*make);
        statement->vars.back().init = std::move(make);
      } else if (IsSymbol("=")) {
        if (!single)
          throw ScriptError(Current().pos,
                            "only a single variable can be given a value where it is declared");
        Skip();
        statement->vars.back().init = Expression();
      }
    } while (AcceptSymbol(","));
    ExpectLineEnd();
    return statement;
  }

  StmtPtr ConstStatement() {
    auto statement = program_->NewStmt(StmtKind::Var, Current().pos);
    Skip();
    const Token& name = Name("the name of the constant");
    VarItem item{program_->Hold(name.text), name.pos, {}, {}, nullptr, -1, {}, false, nullptr, true, false};
    if (Accept(Keyword::As)) {
      const Token& type = TypeName();
      item.typeName = program_->Hold(type.text);
      item.typePos = type.pos;
    }
    ExpectSymbol("=");
    item.init = Expression();
    statement->vars.push_back(std::move(item));
    ExpectLineEnd();
    return statement;
  }

  Token TypeName() {
    if (Current().kind != TokenKind::Identifier || Current().keyword != Keyword::None)
      Unexpected(Current(), "a type");
    return Take();
  }

  StmtPtr IfStatement() {
    auto statement = program_->NewStmt(StmtKind::If, Current().pos);
    Skip();
    ExprPtr condition = Expression();
    const bool then = Accept(Keyword::Then);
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
    CloseWith(Keyword::If, *statement, "If");
    return statement;
  }

  // "End If", "End Try": the block that began at the statement ends here.
  void CloseWith(Keyword keyword, const Stmt& opened, const std::string& what) {
    if (!Is(Keyword::End) || Ahead(1).kind != TokenKind::Identifier || Ahead(1).keyword != keyword) {
      if (AtEnd()) throw ScriptError(opened.pos, "this " + what + " has no End " + what);
      throw ScriptError(Current().pos, "expected End " + what + " to close the " + what + " at line " +
                                           std::to_string(opened.pos.line) + ", found " +
                                           Describe(Current()));
    }
    Skip();
    Skip();
    ExpectLineEnd();
  }

  void CloseFor(Stmt& statement) {
    if (!Is(Keyword::Next))
      throw ScriptError(AtEnd() ? statement.pos : Current().pos,
                        AtEnd() ? "this For has no Next"
                                : "expected Next to close the For at line " + std::to_string(statement.pos.line) +
                                      ", found " + Describe(Current()));
    Skip();
    if (!AtLineEnd()) {
      const Token& again = Name("the loop variable or the end of the line");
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
    statement->head->from = Expression();
    ExpectLineEnd();
    ParseBlock(statement->blocks().body);
    CloseFor(*statement);
    return statement;
  }

  static std::string Lowered(const std::string& text) {
    std::string result = text;
    for (char& c : result)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
  }

  StmtPtr WhileStatement() {
    auto statement = program_->NewStmt(StmtKind::While, Current().pos);
    Skip();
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
      if (Is(Keyword::Else) || (Is(Keyword::Case) && IsAhead(1, Keyword::Else))) {
        if (Is(Keyword::Case)) Skip();
        Skip();
        ExpectLineEnd();
        statement->blocks().otherwise.emplace();
        ParseBlock(*statement->blocks().otherwise);
        break;
      }
      if (!Accept(Keyword::Case)) break;
      CaseClause clause;
      do clause.tests.push_back(CaseTestOf());
      while (AcceptSymbol(","));
      ExpectLineEnd();
      ParseBlock(clause.body);
      statement->blocks().cases.push_back(std::move(clause));
    }
    CloseWith(Keyword::Select, *statement, "Select");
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
      test.low = Operators(Level::Additive);
      return test;
    }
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
      statement->blocks().otherwise.emplace();
      ParseBlock(*statement->blocks().otherwise);
    }
    CloseWith(Keyword::Try, *statement, "Try");
    return statement;
  }

  // --- Expressions, loosest binding first, as Xojo binds them: Or Xor,
  // And, comparisons and Is, + -, * / \ Mod, Not, unary -, ^ (grouping to
  // the right), IsA, then member access and calls.

  // Deep enough for any script a person writes; a limit keeps a generated
  // one from running the parser, the binder or the interpreter out of stack.
  static constexpr int kMaxDepth = 128;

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
    for (const Expr* child : {node->left.get(), node->right.get()})
      if (child) below = std::max<int>(below, child->height);
    for (const ExprPtr& arg : std::as_const(*node).call().args) below = std::max<int>(below, arg->height);
    if (below + 1 > kMaxDepth) throw ScriptError(node->pos, "nested too deeply");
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
      left = Binary(found->op, pos, std::move(left), Operators(static_cast<Level>(static_cast<int>(found->level) + 1)));
    }
  }

  ExprPtr NotExpr() {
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
      if (IsSymbol("+")) {
        Skip();
        return Negation();
      }
      auto node = program_->NewExpr(ExprKind::Unary, TakePos());
      node->op = Op::Negate;
      node->left = Negation();
      return Bounded(std::move(node));
    }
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
        auto call = program_->NewExpr(ExprKind::Call, node->pos);
        call->left = std::move(node);
        Arguments(*call);
        node = Bounded(std::move(call));
      } else {
        return node;
      }
    }
  }

  void Arguments(Expr& call) {
    ExpectSymbol("(");
    call.parenthesised = true;
    if (AcceptSymbol(")")) return;
    const size_t first = gatheredArgs_.size();
    do gatheredArgs_.push_back(Expression());
    while (AcceptSymbol(","));
    ExpectSymbol(")");
    MoveGathered(gatheredArgs_, first, call.call().args);
  }

  ExprPtr Primary() {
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
      case TokenKind::Symbol:
        if (token.text == "(") {
          Skip();
          ExprPtr inner = Expression();
          ExpectSymbol(")");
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
          case Keyword::New: {
            const Pos pos = TakePos();
            const Token& type = TypeName();
            auto node = program_->NewExpr(ExprKind::New, pos);
            node->text = program_->Hold(type.text);
            if (IsSymbol("(")) Arguments(*node);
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
  std::vector<StmtPtr> gatheredStatements_;
  std::vector<ExprPtr> gatheredArgs_;
  int depth_ = 0;
  Program* program_ = nullptr;
  bool topLevel_ = true;
  bool inMethod_ = false;  // a line starting with Exception ends the block: a method's handler
};

}  // namespace

Program Parse(std::string_view source) { return Parser(source).Run(); }

}  // namespace plughost
