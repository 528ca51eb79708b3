/*
 * Runs the XojoUnit test groups of a project by writing script code around them. RunGroups puts
 * the built-in framework before the user's files and compiles the same classes up to three times:
 * as declared, to find the controller and the groups; with a planning Sub, when there is a
 * controller, to learn which groups it registers; and with one driver Function per test, which it
 * then calls by name in order. Results come back through the framework's TestResult objects and
 * the interpreter's list of failures and notes. The framework has to come first in each program,
 * since line numbers in it are used to recognise its classes and its timer message.
 */
#include "group_runner.h"

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>

#include "diagnostics.h"
#include "pipeline.h"
#include "project.h"
#include "source_file.h"
#include "test_groups.h"
#include "text.h"

namespace plughost {

namespace {

// The framework, in Xojo: TestGroup's events and what the runner calls to
// raise them from outside the class. Its members starting with XojoUnit
// are the runner's.
constexpr const char* kFramework = R"(Class TestController
  Event InitializeTestGroups()
  Event TestFinished(result As TestResult, group As TestGroup)
  Event GroupFinished(group As TestGroup)
  Event AllTestsFinished()
  Var XojoUnitGroups() As TestGroup
  Sub LoadTestGroups()
    RaiseEvent InitializeTestGroups
  End Sub
  Sub XojoUnitAdd(group As TestGroup)
    XojoUnitGroups.Add(group)
  End Sub
  Sub XojoUnitTestFinished(group As TestGroup, index As Integer)
    Var results() As TestResult = group.Results
    RaiseEvent TestFinished(results(index), group)
  End Sub
  Sub XojoUnitGroupFinished(group As TestGroup)
    group.XojoUnitEndGroup
    RaiseEvent GroupFinished(group)
  End Sub
  Sub XojoUnitAllFinished()
    XojoUnitEnded = System.Microseconds
    RaiseEvent AllTestsFinished
  End Sub
  ' The counts over the groups; but for GroupCount, over those whose
  ' IncludeGroup is True.
  Property GroupCount As Integer
    Get
      Return XojoUnitGroups.Count
    End Get
  End Property
  Property RunGroupCount As Integer
    Get
      Var count As Integer
      For Each group As TestGroup In XojoUnitGroups
        If group.IncludeGroup Then count = count + 1
      Next
      Return count
    End Get
  End Property
  Property AllTestCount As Integer
    Get
      Return XojoUnitCount("")
    End Get
  End Property
  Property PassedCount As Integer
    Get
      Return XojoUnitCount(TestResult.Passed)
    End Get
  End Property
  Property FailedCount As Integer
    Get
      Return XojoUnitCount(TestResult.Failed)
    End Get
  End Property
  Property SkippedCount As Integer
    Get
      Return XojoUnitCount(TestResult.Skipped)
    End Get
  End Property
  Property NotImplementedCount As Integer
    Get
      Return XojoUnitCount(TestResult.NotImplemented)
    End Get
  End Property
  Property RunTestCount As Integer
    Get
      Return PassedCount + FailedCount
    End Get
  End Property
  ' Seconds since the run started, to its end once all tests finished.
  Property Duration As Double
    Get
      If XojoUnitStarted = 0 Then Return 0
      Var ended As Double = XojoUnitEnded
      If ended = 0 Then ended = System.Microseconds
      Return (ended - XojoUnitStarted) / 1000000
    End Get
  End Property
  ' Narrows what runs, as -i and -x do: with includes, only the groups and
  ' tests they name; then the excludes leave out what they name.
  Sub FilterTests(includes() As String, excludes() As String)
    If includes.Count = 0 And excludes.Count = 0 Then Raise New RuntimeException("FilterTests was given no pattern")
    For Each group As TestGroup In XojoUnitGroups
      Var results() As TestResult = group.Results
      If includes.Count > 0 Then
        group.IncludeGroup = False
        For Each result As TestResult In results
          result.IncludeMethod = Library.FilterNames(includes, group.Name, result.TestName)
          If result.IncludeMethod Then group.IncludeGroup = True
        Next
      End If
      If Library.FilterNames(excludes, group.Name, "") Then group.IncludeGroup = False
      For Each result As TestResult In results
        If Library.FilterNames(excludes, group.Name, result.TestName) Then result.IncludeMethod = False
      Next
    Next
  End Sub
  ' The JUnit XML of --junit, of the results so far.
  Sub ExportTestResults(filePath As String)
    Library.ExportResults(filePath)
  End Sub
  Function IsRunning() As Boolean
    Return XojoUnitStarted <> 0 And XojoUnitEnded = 0
  End Function
  Sub XojoUnitBeginRun()
    XojoUnitStarted = System.Microseconds
  End Sub
  Private XojoUnitStarted As Double
  Private XojoUnitEnded As Double
  ' The results in that state ("": all) of the included groups.
  Private Function XojoUnitCount(state As String) As Integer
    Var count As Integer
    For Each group As TestGroup In XojoUnitGroups
      If Not group.IncludeGroup Then Continue
      For Each result As TestResult In group.Results
        If state = "" Or result.Result = state Then count = count + 1
      Next
    Next
    Return count
  End Function
End Class
Class ObjectSpy
  Private XojoUnitTarget As Object
  Sub Constructor(target As Object)
    If target Is Nil Then Raise New NilObjectException("ObjectSpy spies on an object, not Nil")
    XojoUnitTarget = target
  End Sub
  Sub Operator_Lookup(name As String, ParamArray args() As Variant)
    Call Library.SpyCall(XojoUnitTarget, name, False, args)
  End Sub
  Function Operator_Lookup(name As String, ParamArray args() As Variant) As Variant
    If args.Count = 0 And Library.SpyHas(XojoUnitTarget, name) Then Return Library.SpyGet(XojoUnitTarget, name)
    Return Library.SpyCall(XojoUnitTarget, name, True, args)
  End Function
  Sub Operator_Lookup(name As String, Assigns value As Variant)
    Library.SpySet(XojoUnitTarget, name, value)
  End Sub
End Class
Class TestResult
  Const Passed = "Passed"
  Const Failed = "Failed"
  Const Skipped = "Skipped"
  Const NotImplemented = "n/a"
  Var TestName As String
  Var Result As String
  Var Message As String
  Var Duration As Double
  Var IncludeMethod As Boolean = True
  Var MethodInfo As MethodInfo
End Class
Class TestGroup
  Sub Constructor()
  End Sub
  Sub Constructor(controller As TestController, groupName As String = "")
    Name = groupName.Trim
    XojoUnitCollectAll
    If controller <> Nil Then controller.XojoUnitAdd(Me)
  End Sub
  Event Setup()
  Event TearDown()
  Event UnhandledException(err As RuntimeException, methodName As String) As Boolean
  Var Name As String
  Var StopTestOnFail As Boolean
  Var IsAwaitingAsync As Boolean
  Var CurrentTestResult As TestResult
  Const kTestSuffix = "Test"
  Private XojoUnitAsyncSeconds As Double
  Private XojoUnitTimers As Dictionary
  ' An asynchronous test ends when it calls AsyncComplete, or fails when
  ' maxSeconds pass first; the event loop runs meanwhile.
  Sub AsyncAwait(maxSeconds As Double)
    IsAwaitingAsync = True
    XojoUnitAsyncSeconds = maxSeconds
  End Sub
  Sub AsyncComplete()
    IsAwaitingAsync = False
  End Sub
  Sub StartTestTimer(key As String = "")
    If XojoUnitTimers Is Nil Then XojoUnitTimers = New Dictionary
    XojoUnitTimers.Value(key) = System.Microseconds
  End Sub
  ' Microseconds since StartTestTimer(key); a key never started raises.
  Function GetTestTimer(key As String = "") As Double
    If XojoUnitTimers Is Nil Or Not XojoUnitTimers.HasKey(key) Then
      Raise New KeyNotFoundException("no test timer was started as " + key)
    End If
    Return System.Microseconds - XojoUnitTimers.Value(key).DoubleValue
  End Function
  ' A line for the report, in the unit that suits the time.
  Sub LogTestTimer(key As String = "", stage As String = "")
    Var elapsed As Double = GetTestTimer(key)
    Var line As String = "Test Timer "
    If key <> "" Then line = line + key + " "
    If stage <> "" Then line = line + "[" + stage + "] "
    Var here As Locale = Locale.Current
    If elapsed <= 1000 Then
      line = line + "took " + elapsed.ToString(here, "#,###,##0") + " µs"
    ElseIf elapsed <= 1000000 Then
      line = line + "took " + (elapsed / 1000).ToString(here, "#,###,##0.0##") + " ms"
    ElseIf elapsed <= 60000000 Then
      line = line + "took " + (elapsed / 1000000).ToString(here, "#,###,##0.0###") + " s"
    Else
      line = line + "took " + (elapsed / 60000000).ToString(here, "#,###,##0.0##") + " m"
    End If
    Assert.Message(line)
  End Sub
  Sub ErrorIf(condition As Boolean, message As String)
    Assert.IsFalse(condition, message)
  End Sub
  ' The result the test's assertions fill: not implemented until one passes
  ' or fails; the test may set it itself.
  Sub XojoUnitBegin(registered As TestGroup, index As Integer)
    XojoUnitRegistered = registered
    Name = registered.Name
    StopTestOnFail = registered.StopTestOnFail
    XojoUnitResults = registered.XojoUnitResults
    CurrentTestResult = XojoUnitResults(index)
    registered.CurrentTestResult = CurrentTestResult
    Library.BeginTest(Me, CurrentTestResult)
  End Sub
  Sub XojoUnitSetup()
    RaiseEvent Setup
  End Sub
  Sub XojoUnitTearDown()
    RaiseEvent TearDown
  End Sub
  Sub XojoUnitAwait()
    If Not IsAwaitingAsync Then Return
    Var deadline As Double = System.Microseconds + XojoUnitAsyncSeconds * 1000000
    While IsAwaitingAsync And System.Microseconds < deadline
      App.DoEvents(1)
    Wend
    If IsAwaitingAsync Then
      IsAwaitingAsync = False
      Assert.Fail("Asynchronous test did not complete in time")
    End If
  End Sub
  ' What the test raised, unless it is what Fail raised to stop it
  ' (StopTestOnFail), goes to UnhandledException.
  Function XojoUnitUnhandled(err As RuntimeException, methodName As String) As Boolean
    If Library.StoppedTest(err) Then Return True
    Return RaiseEvent UnhandledException(err, methodName)
  End Function
  ' False: the group's tests are skipped, not run.
  Var IncludeGroup As Boolean = True
  ' The group's own assertions, which fill its CurrentTestResult; in the
  ' group's code the name is this object's, not the class's.
  Protected Property Assert As Assert
    Get
      If XojoUnitAssert Is Nil Then
        XojoUnitAssert = New Assert
        Library.OwnAssert(XojoUnitAssert, Me)
      End If
      Return XojoUnitAssert
    End Get
  End Property
  Private XojoUnitAssert As Assert
  ' One result per test, the group's and each of its tests' instances
  ' alike, and what they count.
  Function Results() As TestResult()
    Return XojoUnitResults
  End Function
  Property TestCount As Integer
    Get
      Return XojoUnitResults.Count
    End Get
  End Property
  Property PassedTestCount As Integer
    Get
      Return XojoUnitCount(TestResult.Passed)
    End Get
  End Property
  Property FailedTestCount As Integer
    Get
      Return XojoUnitCount(TestResult.Failed)
    End Get
  End Property
  Property SkippedTestCount As Integer
    Get
      Return XojoUnitCount(TestResult.Skipped)
    End Get
  End Property
  Property NotImplementedCount As Integer
    Get
      Return XojoUnitCount(TestResult.NotImplemented)
    End Get
  End Property
  ' The tests that passed or failed, and their seconds.
  Property RunTestCount As Integer
    Get
      Return PassedTestCount + FailedTestCount
    End Get
  End Property
  Property Duration As Double
    Get
      Var seconds As Double
      For Each result As TestResult In XojoUnitResults
        If result.Result = TestResult.Passed Or result.Result = TestResult.Failed Then seconds = seconds + result.Duration
      Next
      Return seconds
    End Get
  End Property
  Private XojoUnitResults() As TestResult
  Private XojoUnitStarted As Double
  Private Function XojoUnitCount(state As String) As Integer
    Var count As Integer
    For Each result As TestResult In XojoUnitResults
      If result.Result = state Then count = count + 1
    Next
    Return count
  End Function
  ' A result for each test of the group, not run yet (afresh: a subclass's
  ' constructor may have collected them already). Its MethodInfo is the
  ' method's as the group's class has it, which Invoke calls on any
  ' instance of the group.
  Sub XojoUnitCollectAll()
    XojoUnitResults.RemoveAll
    Var methods() As MethodInfo = Introspection.GetType(Me).GetMethods
    For Each name As String In Library.GroupTests(Me)
      Var result As New TestResult
      result.TestName = name.Left(name.Length - kTestSuffix.Length)
      result.Result = TestResult.NotImplemented
      For Each method As MethodInfo In methods
        If method.Name = name And method.GetParameters.Count = 0 Then result.MethodInfo = method
      Next
      XojoUnitResults.Add(result)
    Next
  End Sub
  Sub XojoUnitLeaveOut(index As Integer)
    XojoUnitResults(index).IncludeMethod = False
  End Sub
  ' Every result as before a run: not implemented, or skipped.
  Sub ClearResults(skipped As Boolean = False)
    For Each result As TestResult In XojoUnitResults
      result.Result = If(skipped, TestResult.Skipped, TestResult.NotImplemented)
      result.Message = ""
      result.Duration = 0
    Next
  End Sub
  Sub SetIncludeMethods(value As Boolean)
    For Each result As TestResult In XojoUnitResults
      result.IncludeMethod = value
    Next
  End Sub
  ' Whether the group's tests are running now. Stop ends the group after
  ' the running test, the rest skipped; Start takes a Stop back while the
  ' group still runs. The runner runs each group once, in order: neither
  ' does anything to a group that is not running. A test's instance
  ' answers for its group.
  Function IsRunning() As Boolean
    Return XojoUnitGroupOf.XojoUnitIsRunning
  End Function
  Sub Start()
    Var group As TestGroup = XojoUnitGroupOf
    If group.XojoUnitIsRunning Then group.XojoUnitStopAsked = False
  End Sub
  Sub Stop()
    Var group As TestGroup = XojoUnitGroupOf
    If group.XojoUnitIsRunning Then group.XojoUnitStopAsked = True
  End Sub
  Private XojoUnitRegistered As TestGroup
  Private XojoUnitIsRunning As Boolean
  Private XojoUnitStopAsked As Boolean
  Private Function XojoUnitGroupOf() As TestGroup
    If XojoUnitRegistered Is Nil Then Return Me
    Return XojoUnitRegistered
  End Function
  ' The results as the run starts: a test left out, or all of a group
  ' left out, skipped.
  Sub XojoUnitReset()
    ClearResults(Not IncludeGroup)
    For Each result As TestResult In XojoUnitResults
      If Not result.IncludeMethod Then result.Result = TestResult.Skipped
    Next
  End Sub
  ' False when the group is left out (by code that ran since the start).
  Function XojoUnitBeginGroup() As Boolean
    If Not IncludeGroup Then
      ClearResults(True)
      Return False
    End If
    XojoUnitIsRunning = True
    XojoUnitStopAsked = False
    Return True
  End Function
  Sub XojoUnitEndGroup()
    XojoUnitIsRunning = False
  End Sub
  ' Why the test at index does not run, its result skipped: 1 its
  ' IncludeMethod is False, 2 the group was stopped; 0 when it runs.
  Function XojoUnitUnrun(index As Integer) As Integer
    Var result As TestResult = XojoUnitResults(index)
    Var why As Integer
    If XojoUnitStopAsked Then
      why = 2
    ElseIf Not result.IncludeMethod Then
      why = 1
    End If
    If why <> 0 Then result.Result = TestResult.Skipped
    Return why
  End Function
  ' A test's seconds, from just before it is called to its end.
  Sub XojoUnitStartClock()
    XojoUnitStarted = System.Microseconds
  End Sub
  Sub XojoUnitStopClock()
    CurrentTestResult.Duration = (System.Microseconds - XojoUnitStarted) / 1000000
  End Sub
End Class
' Its methods are the assertions, for the group that owns the object.
Class Assert
End Class
' What StopTestOnFail raises at a failure.
Class XojoUnitTestFailedException Inherits RuntimeException
End Class
)";

// Stands as the file name wherever a place in the framework or in the generated drivers is shown,
// since both are added to the program as one source.
constexpr const char* kFrameworkFile = "<XojoUnit framework>";
// The framework's classes stand on its first lines; the drivers follow them.
const int kFrameworkLines = static_cast<int>(std::count(kFramework, kFramework + std::char_traits<char>::length(kFramework), '\n'));

// The framework's line that writes LogTestTimer's message, and the
// message with its figure masked ("took <time> ms"), for --mask-times.
int TimerLogLine() {
  // Counts the line ends before the call and adds 1, as lines are numbered from 1. The result is a
  // line of the whole program too, because the framework is its first source. The searched text
  // has to stay in kFramework exactly as written here, and its first occurrence has to be the one
  // in LogTestTimer.
  const std::string_view framework = kFramework;
  const size_t at = framework.find("Assert.Message(line)");
  return 1 + static_cast<int>(std::count(framework.begin(), framework.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}
std::string MaskedTimer(const std::string& message) {
  // Both searches go from the end, so a timer key or stage that itself contains " took " does no
  // harm. In "Test Timer took 1.5 ms" the first finds position 10 and the second 19; the text is
  // kept up to position 16, the figure is replaced, and " ms" is put back from position 19. When
  // the last space is the one right after "took", there is no figure between them and the message
  // is returned as it is.
  const size_t took = message.rfind(" took ");
  const size_t unit = message.rfind(' ');
  if (took == std::string::npos || unit <= took + 5) return message;
  std::string masked = message.substr(0, took + 6);
  masked.append("<time>").append(message, unit, std::string::npos);
  return masked;
}

// The classes of XojoUnit's own framework: a project that holds them gets
// the built-in ones in their place.
bool IsFrameworkFile(const std::string& text) {
  // Static, so that the expression is built once and not for each file. One matching class
  // declaration is enough to leave out the whole file, with whatever else it holds. Only blanks
  // may follow the name on its line: "Class TestGroup" matches, while "Class LoginTests" followed
  // by "Inherits TestGroup" does not, so the user's own groups stay in. Case is ignored, as the
  // language does.
  static const std::regex framework(
      R"((^|\n)[ \t]*((Protected|Public|Private)[ \t]+)?Class[ \t]+(TestGroup|TestController|TestResult|Assert|ObjectSpy|XojoUnitTestFailedException)[ \t]*(\r?\n|$))",
      std::regex::icase);
  return std::regex_search(text, framework);
}

// Text for a Xojo string literal: its quotes doubled.
std::string Quoted(const std::string& text) {
  // For example, Say "hi" becomes Say ""hi"". Without this a quote in a group's name would end the
  // literal early and the generated driver would not compile.
  std::string out;
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out;
}

// The Sub that asks the controller for its groups: each is written as a
// message line, "CLASS STOP INCLUDE -TESTS NAME", CLASS the place in
// candidates of the nearest class the group is (subclasses come before
// their superclasses there), STOP 1 when the group's StopTestOnFail is set,
// which each test's fresh instance starts with, INCLUDE 0 when its
// IncludeGroup is not, TESTS a 1 or 0 per test for its IncludeMethod.
std::string PlanDriver(const std::string& controller, const std::vector<const ClassDecl*>& candidates) {
  // The plan goes back to the host through Assert.Message: RunGroups reads the messages out of the
  // interpreter's failures and takes each line apart again. The order and number of the fields
  // here and the reading there have to change together.
  std::string text = "Sub XojoUnitPlan()\n  Var controller As New " + controller + "\n";
  text += "  controller.LoadTestGroups\n";
  text += "  For Each group As TestGroup In controller.XojoUnitGroups\n";
  text += "    Var cls As Integer = -1\n";
  // The Ifs are written from the last candidate to the first, and each one that holds overwrites
  // cls, so the lowest index wins. With candidates Derived (0) and Base (1), a Derived group is
  // set to 1 and then to 0, while a Base group stays at 1. A group that is none of them keeps -1,
  // and RunGroups passes it over.
  for (size_t i = candidates.size(); i-- > 0;)
    text += "    If group IsA " + candidates[i]->name.str() + " Then cls = " + std::to_string(i) + "\n";
  text += "    Var stop As String = \"0\"\n";
  text += "    If group.StopTestOnFail Then stop = \"1\"\n";
  text += "    Var include As String = \"1\"\n";
  text += "    If Not group.IncludeGroup Then include = \"0\"\n";
  // The leading "-" keeps this field from being empty. Without it, a group with no tests would
  // write nothing here, and the reader would take the first word of the group's name for the
  // tests.
  text += "    Var tests As String = \"-\"\n";
  text += "    For Each result As TestResult In group.Results\n";
  text += "      tests = tests + If(result.IncludeMethod, \"1\", \"0\")\n";
  text += "    Next\n";
  // The name comes last because it may hold spaces: the reader takes the other fields up to a
  // space and the name up to the end of the line.
  text += "    Assert.Message(Str(cls) + \" \" + stop + \" \" + include + \" \" + tests + \" \" + group.Name)\n";
  text += "  Next\n";
  text += "End Sub\n";
  return text;
}

// XojoUnit's name of a test: the method's without its "Test".
std::string TestName(const std::string& method) { return method.substr(0, method.size() - 4); }

// The run's controller (the program's subclass, or the framework's class
// when there is none) and the Sub that makes its groups as planned, each
// with a result per test (skipped when it is left out), as XojoUnit has
// them before a run.
std::string StartDriver(const std::string& controller, const std::vector<PlannedGroup>& groups,
                        const TestFilter& filter) {
  // The variable stands at top level, outside the Sub, so that the driver Functions of all tests
  // and groups reach the same controller. LoadTestGroups is not called here: the groups are made
  // anew from the plan, so the drivers do not raise InitializeTestGroups a second time.
  std::string text = "Var XojoUnitRunning As TestController\n";
  text += "Sub XojoUnitStart()\n";
  text += "  XojoUnitRunning = New " + controller + "\n";
  // Starts the controller's clock before the first group is made, so its Duration includes the
  // making of the groups.
  text += "  XojoUnitRunning.XojoUnitBeginRun\n";
  text += "  Var group As TestGroup\n";
  for (const PlannedGroup& planned : groups) {
    // The order of the lines for a group matters. XojoUnitCollectAll makes new results, so tests
    // can be left out only after it; XojoUnitReset turns IncludeGroup and IncludeMethod into
    // skipped results, so both have to be set before it.
    text += "  group = New " + planned.cls->name.str() + "\n";
    text += "  group.Name = \"" + Quoted(planned.name) + "\"\n";
    if (planned.stopTestOnFail) text += "  group.StopTestOnFail = True\n";
    if (!planned.included) text += "  group.IncludeGroup = False\n";
    text += "  group.XojoUnitCollectAll\n";
    for (size_t i = 0; i < planned.tests.size(); ++i) {
      // A test runs only if both the plan and the command line's filter let it. Groups found
      // without a controller have no includes, and an index past the end of the list counts as
      // included. The index i is also used for the group's Results, so planned.tests and the names
      // from Library.GroupTests have to be in the same order.
      const bool included = (i >= planned.includes.size() || planned.includes[i]) &&
                            Included(filter, planned.name, planned.tests[i]->name);
      if (!included) text += "  group.XojoUnitLeaveOut(" + std::to_string(i) + ")\n";
    }
    text += "  group.XojoUnitReset\n";
    // Groups are added in the order of the list, as the drivers address them by that place in
    // XojoUnitGroups.
    text += "  XojoUnitRunning.XojoUnitAdd(group)\n";
  }
  text += "End Sub\n";
  return text;
}

// The Function that runs the test at index of the group at place, unless
// it is left out or the group stopped (it returns why, as XojoUnitUnrun
// gives it), on a fresh instance of its group, which starts with the group's Name,
// StopTestOnFail and results: Setup, the test (and the wait for an
// asynchronous one) timed into its result, UnhandledException for what it
// raised (not for what Fail raised to stop it: StopTestOnFail; a False
// answer raises it on to the runner, from the line raiseLine says, counted
// from the driver's first line), TearDown. Then the Sub that raises the
// controller's TestFinished for it.
std::string Driver(size_t number, size_t place, size_t index, const PlannedGroup& group, const Function& test,
                   int& raiseLine) {
  // The group as the controller holds it, which keeps the results and the stop flag; the test
  // itself runs on another, fresh instance that XojoUnitBegin ties to it.
  const std::string registered = "XojoUnitRunning.XojoUnitGroups(" + std::to_string(place) + ")";
  // XojoUnitUnrun is asked first, so a skipped test makes no instance and raises no Setup. Setup
  // stands before Try: what it raises goes straight to the runner, without UnhandledException and
  // without TearDown. The wait is inside Try, since its timeout calls Assert.Fail, which may
  // raise. The clock is stopped in Catch as well, because a raise jumps over the first stop. A
  // test that ran reaches the end without a Return, which leaves the Integer result at 0. "Call"
  // is written for a test that returns a value, which is dropped.
  std::vector<std::string> lines = {
      "Function XojoUnitRun" + std::to_string(number) + "() As Integer",
      "  Var registered As TestGroup = " + registered,
      "  Var unrun As Integer = registered.XojoUnitUnrun(" + std::to_string(index) + ")",
      "  If unrun <> 0 Then Return unrun",
      "  Var group As New " + group.cls->name.str(),
      "  group.XojoUnitBegin(registered, " + std::to_string(index) + ")",
      "  group.XojoUnitSetup",
      "  Try",
      "    group.XojoUnitStartClock",
      std::string("    ") + (test.returns ? "Call " : "") + "group." + test.name,
      "    group.XojoUnitAwait",
      "    group.XojoUnitStopClock",
      "  Catch err As RuntimeException",
      "    group.XojoUnitStopClock",
      "    If Not group.XojoUnitUnhandled(err, \"" + TestName(test.name) + "\") Then Raise err",
      "  Finally",
      "    group.XojoUnitTearDown",
      "  End Try",
      "End Function",
      "Sub XojoUnitDone" + std::to_string(number) + "()",
      "  XojoUnitRunning.XojoUnitTestFinished(" + registered + ", " + std::to_string(index) + ")",
      "End Sub"};
  // The line is searched for and not counted by hand, so lines can be added above it without
  // breaking the runner's test of where an error came from. Here it is the fifteenth line, so
  // raiseLine becomes 14 + 1 = 15.
  const auto raising = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("Then Raise err") != std::string::npos;
  });
  raiseLine = static_cast<int>(raising - lines.begin()) + 1;
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\n");
  return text;
}

// The Functions that begin the group at place (False: it is left out),
// the Subs that raise the controller's GroupFinished for it, and
// AllTestsFinished.
std::string FinishDrivers(size_t groups) {
  // The place is written into each Function's name and body, because RunGroups calls them by name
  // and passes no arguments. For two groups this gives XojoUnitGroupBegin0, XojoUnitGroupDone0,
  // XojoUnitGroupBegin1 and XojoUnitGroupDone1, then one XojoUnitAllDone; with no groups, only the
  // last is written.
  std::string text;
  for (size_t place = 0; place < groups; ++place) {
    text += "Function XojoUnitGroupBegin" + std::to_string(place) + "() As Boolean\n";
    text += "  Return XojoUnitRunning.XojoUnitGroups(" + std::to_string(place) + ").XojoUnitBeginGroup\n";
    text += "End Function\n";
    text += "Sub XojoUnitGroupDone" + std::to_string(place) + "()\n";
    text += "  XojoUnitRunning.XojoUnitGroupFinished(XojoUnitRunning.XojoUnitGroups(" + std::to_string(place) + "))\n";
    text += "End Sub\n";
  }
  text += "Sub XojoUnitAllDone()\n  XojoUnitRunning.XojoUnitAllFinished\nEnd Sub\n";
  return text;
}

// Takes the last file that starts at or before the line, which needs the files in the order of
// their first lines. The list must not be empty. A line before every file would give the first
// one.
const SourceFile& FileOf(const Sources& sources, int line) {
  const SourceFile* file = &sources.files().front();
  for (const SourceFile& f : sources.files())
    if (f.firstLine <= line) file = &f;
  return *file;
}

// FILE:LINE of a line of the program.
std::string Where(const Sources& sources, int line) {
  const SourceFile& file = FileOf(sources, line);
  return file.name + ":" + std::to_string(line - file.firstLine + 1);
}

// What a test raised, from "uncaught NilObjectException: message", in
// XojoUnit's words.
struct CaughtException {
  // Kept when the text does not start with "uncaught ", such as a fault of the run that is no
  // script exception; the whole text is then the message.
  std::string type = "RuntimeException";
  std::vector<std::string> lines;
};
CaughtException Caught(const std::string& what, bool inSetup) {
  CaughtException caught;
  std::string message = what;
  // "uncaught " is 9 characters long, so the type starts at 9. In "uncaught NilObjectException: no
  // window" the colon is at 27, which gives 18 characters of type and a message from 29, past the
  // colon and the space. With no colon, the type runs to the end and the message is empty.
  if (what.rfind("uncaught ", 0) == 0) {
    const size_t colon = what.find(':');
    caught.type = what.substr(9, colon - 9);
    message = colon == std::string::npos ? std::string() : what.substr(colon + 2);
  }
  caught.lines.push_back("A " + caught.type + " occurred and was caught" +
                         (inSetup ? " \u2013 something in the Setup event failed." : "."));
  if (!message.empty()) caught.lines.push_back("Message: " + message);
  return caught;
}

}  // namespace

const char* FrameworkSource() { return kFramework; }

// Errors do not leave as exceptions for unreadable sources, a plug-in that does not load or a
// script that does not compile: each sets its flag in status and returns early. The last two also
// add a failing case to the report, so that a reader of the results alone sees why no test ran;
// unreadable sources are told through err only. A skipped test is put into the report but not
// given to progress.
void RunGroups(const TestOptions& options, const std::vector<std::string>& paths, TestRun& report,
               GroupRunStatus& status, std::ostream& out, const std::function<void(const std::string&)>& err,
               const std::function<void(const TestGroupResult&, const TestResult&)>& progress,
               const std::function<std::string(const std::string&)>& exportResults) {
  Sources given;
  try {
    given = ReadProject(paths);
  } catch (const SourceError& error) {
    err(std::string("plughost: ") + EscapeUnprintable(error.what()));
    status.unreadable = true;
    return;
  }
  std::vector<std::string> replaced;
  Sources user;
  // The user's files keep their order, and those that hold a framework class are dropped, as a
  // second TestGroup or Assert would clash with the built-in one.
  for (const SourceFile& file : given.files()) {
    if (IsFrameworkFile(file.text))
      replaced.push_back(file.name);
    else
      user.Add(file.name, file.text, file.script);
  }
  if (!replaced.empty()) {
    std::string line = "plughost: XojoUnit's framework is built in; left out:";
    for (const std::string& name : replaced) line += " " + name;
    err(line);
  }
  // The cases for compiling, loading and the run as a whole belong to no group, so they are filed
  // under the single path given or, with several, under "project".
  const std::string label = paths.size() == 1 ? paths.front() : "project";
  // Used for errors in the user's code and also for a planning run that fails, which likewise
  // leaves no tests to run.
  const auto compileFailed = [&](const std::string& diagnostic) {
    err(diagnostic);
    TestGroupResult& group = report.groups.emplace_back();
    group.name = group.file = label;
    group.results.push_back(ErrorResult("<compile>", "CompileError", diagnostic));
    progress(group, group.results.back());
    status.compileError = true;
  };

  // The plug-in is loaded before anything is compiled, because the registry the compiler works
  // with is made from its host.
  std::unique_ptr<HostRun> run;
  try {
    run = std::make_unique<HostRun>(options.plugin, options.settings, out, err);
  } catch (const xhost::HostError& error) {
    err(std::string("plughost: ") + error.what());
    status.loadFailed = true;
    TestGroupResult& group = report.groups.emplace_back();
    group.name = group.file = label;
    group.results.push_back(ErrorResult("<load>", "LoadError", std::string("the plug-in cannot be loaded: ") + error.what()));
    progress(group, group.results.back());
    return;
  }
  const Registry registry(run->host());
  // The framework's classes are plughost's own, which may use the Library builtins.
  const auto frameworkOwn = [](Program& program) {
    // Works by position: the framework is the first source, so its classes are the ones that start
    // within its line count. The user's classes come after it and do not get the library's rights.
    for (const auto& cls : program.classes)
      if (cls->pos.line <= kFrameworkLines) cls->library = true;
  };
  // Returns null after the error has been told and put into the report, so callers have nothing
  // left to do but return.
  const auto compile = [&](const Sources& sources) -> std::unique_ptr<Compiled> {
    auto compiled = std::make_unique<Compiled>(Compile(sources, registry, frameworkOwn));
    if (compiled->ok()) return compiled;
    run->ForwardLog();
    std::string diagnostic = sources.Diagnostic(compiled->error->pos, compiled->error->what());
    // A line end at the end is taken off, because the text is passed to err as one message and
    // also kept in the report.
    if (!diagnostic.empty() && diagnostic.back() == '\n') diagnostic.pop_back();
    compileFailed(diagnostic);
    return nullptr;
  };
  // Builds each program in the same order: the framework, with any drivers at its end, then the
  // user's files. Framework lines therefore have the same numbers in all of them, while the user's
  // lines move down by the length of the drivers.
  const auto withUser = [&](const std::string& first) {
    Sources sources;
    sources.Add(kFrameworkFile, first, true);
    for (const SourceFile& file : user.files()) sources.Add(file.name, file.text, file.script);
    return sources;
  };

  // The groups and their tests, from the classes as declared: those a
  // TestController subclass registers, else those found.
  const Sources framework = withUser(kFramework);  // the classes as declared
  // Has to live until the function ends. The controller, the candidates and the classes and tests
  // in groups are pointers into this program, and they are still used while the last one runs.
  std::unique_ptr<Compiled> declared = compile(framework);
  if (!declared) return;
  const Program& program = declared->program;
  std::vector<PlannedGroup> groups;
  const ClassDecl* controller = nullptr;
  // The first subclass in the order of the program's classes is taken; further controllers are not
  // asked for groups.
  for (const auto& cls : program.classes)
    if (!controller && Inherits(program, *cls, kTestControllerClass)) controller = cls.get();
  if (!controller) {
    // Without a controller nothing has set names or left out tests, so each group is named after
    // its class, and only the command line's filter decides what runs.
    groups = DiscoverGroups(program);
    for (PlannedGroup& group : groups) group.name = group.cls->name.str();
  } else {
    std::vector<const ClassDecl*> candidates;
    for (const auto& cls : program.classes)
      if (IsTestGroupClass(program, *cls)) candidates.push_back(cls.get());
    // Subclasses first, so that the first class a group IsA is its own.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const ClassDecl* a, const ClassDecl* b) {
      return Depth(program, *a) > Depth(program, *b);
    });
    // This program is only run to make the plan. The groups it creates are gone from the result;
    // what remains is one text line per group.
    std::unique_ptr<Compiled> plan = compile(withUser(std::string(kFramework) + PlanDriver(controller->name.str(), candidates)));
    if (!plan) return;
    std::vector<std::string> lines;
    // Runs the user's top-level code and then the planning Sub. The plan's lines are copied out
    // and cleared from the interpreter inside the callback, so that they do not stay behind as
    // messages of a test.
    const RunOutcome planned = run->Run(plan->program, registry, [&](Interpreter& interpreter) {
      interpreter.OnExportResults(exportResults);
      interpreter.RunTopLevel();
      interpreter.RunSub("XojoUnitPlan");
      for (const AssertFailure& f : interpreter.failures()) lines.push_back(f.message);
      interpreter.clearFailures();
    });
    // A plan that broke off may lack groups, so none of it is used: the run ends as if the script
    // had not compiled, and no test is silently missing.
    if (!planned.clean()) {
      std::string why = planned.error ? planned.error->what() : planned.internal;
      compileFailed(controller->name.str() + ".InitializeTestGroups failed: " + why);
      return;
    }
    for (const std::string& line : lines) {
      // For example, "0 1 1 -101 Login tests" is a group of candidate 0 that stops at a failure,
      // is included, has its second test left out and is named "Login tests". A line that does not
      // begin with these fields is passed over, and so is one whose class number is -1 or outside
      // the list.
      std::istringstream fields(line);
      int at = -1;
      int stop = 0;
      int include = 1;
      std::string tests;
      fields >> at >> stop >> include >> tests;
      if (!fields || at < 0 || static_cast<size_t>(at) >= candidates.size()) continue;
      PlannedGroup group{candidates[at], TestsOf(program, *candidates[at]), {}, stop == 1, include == 1, {}};
      // Starts at 1 to step over the "-", so that includes[0] belongs to the first test.
      for (size_t i = 1; i < tests.size(); ++i) group.includes.push_back(tests[i] == '1');
      fields.get();  // the space before the name
      // Reads the rest of the line, spaces included. A group registered without a name gets that
      // of its class.
      std::getline(fields, group.name);
      if (group.name.empty()) group.name = group.cls->name.str();
      groups.push_back(std::move(group));
    }
  }

  // The framework, the Sub that makes the controller and the groups, and
  // driver Subs per test and group, run as the program's top level.
  std::vector<int> raiseLines;  // per test, where its driver raises on what the test raised
  // All generated code is added to the framework's text and not to a source of its own, so line
  // ends counted in this string give line numbers of the whole program.
  std::string driver = std::string(kFramework) +
                       StartDriver(controller ? controller->name.str() : kTestControllerClass, groups, options.filter);
  // Numbers the tests through all groups, not per group. The loop that runs them counts the same
  // way, and both have to agree, as the number forms the driver's name and the index into
  // raiseLines.
  size_t count = 0;
  for (size_t place = 0; place < groups.size(); ++place)
    for (size_t index = 0; index < groups[place].tests.size(); ++index) {
      int raise = 0;
      const int first = 1 + static_cast<int>(std::count(driver.begin(), driver.end(), '\n'));
      driver += Driver(count++, place, index, groups[place], *groups[place].tests[index], raise);
      raiseLines.push_back(first + raise - 1);
    }
  driver += FinishDrivers(groups.size());
  const Sources sources = withUser(driver);
  std::unique_ptr<Compiled> compiled = compile(sources);
  if (!compiled) return;
  // The report may already hold groups, so this run's groups are found from this offset.
  const size_t firstGroup = report.groups.size();
  // All groups are entered before the run, so that a run that ends early still shows the ones it
  // did not reach.
  for (const PlannedGroup& planned : groups) {
    TestGroupResult& group = report.groups.emplace_back();
    group.name = planned.name;
    // The class positions come from the program as declared, so the file is looked up in that
    // program's sources; in the one with the drivers the same line number would point elsewhere.
    group.file = FileOf(framework, planned.cls->pos.line).name;
  }
  const RunOutcome outcome = run->Run(compiled->program, registry, [&](Interpreter& interpreter) {
    interpreter.OnExportResults(exportResults);
    // Top-level code goes first, as it holds the declaration of XojoUnitRunning, which
    // XojoUnitStart then fills and every driver uses.
    interpreter.RunTopLevel();
    interpreter.RunSub("XojoUnitStart");
    size_t index = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
      // The reference stays valid because nothing adds a group to the report while the tests run;
      // adding one could move the others in memory.
      TestGroupResult& group = report.groups[firstGroup + g];
      Value begun = false;
      // Asked only when the group's turn comes, so that code which ran in earlier groups can still
      // change IncludeGroup.
      interpreter.RunSub("XojoUnitGroupBegin" + std::to_string(g), &begun);
      const bool included = std::get<bool>(begun);
      for (const Function* test : groups[g].tests) {
        TestResult& result = group.results.emplace_back();
        result.name = TestName(test->name);
        // The index moves on before any way of skipping the test, so the numbers stay in step with
        // the drivers. After this line the current test is index - 1, as used for raiseLines
        // below.
        const std::string number = std::to_string(index++);
        const auto skipped = [&](const char* why) {
          result.state = TestState::Skipped;
          result.messages.push_back(why);
        };
        // None of the test's drivers is called here, so the controller gets no TestFinished for
        // it.
        if (!included) {
          skipped("left out by the group's IncludeGroup = False");
          continue;
        }
        bool failed = false;
        std::vector<std::string> caught;
        // Starts as 0, meaning that the test ran: when the driver ends with an error it returns no
        // value, and the test must then be judged as failed, not skipped.
        Value unrun = int64_t{0};
        try {
          // A RunError is caught for each test, so one that raises does not keep the following
          // tests from running. Other exceptions are not caught here and end the whole run.
          interpreter.RunSub("XojoUnitRun" + number, &unrun);
        } catch (const RunError& error) {
          // Raised on by the driver: from the test; else from Setup (or TearDown).
          CaughtException exception = Caught(error.what(), error.line != raiseLines[index - 1]);
          result.type = exception.type;
          caught = std::move(exception.lines);
          // Has to come before XojoUnitDone, so that the controller's TestFinished already finds
          // the failure in the TestResult.
          interpreter.FailTestResult(caught);
        }
        if (const int64_t why = std::get<int64_t>(unrun); why != 0) {
          // The script reports 1 both for a test the filter left out and for one its own code left
          // out, since StartDriver turns the filter into IncludeMethod. The filter is asked again
          // here to tell them apart; when both apply, the filter is named.
          skipped(why == 2                                             ? "not run: its group was stopped"
                  : !Included(options.filter, group.name, test->name) ? "left out by --include or --exclude"
                                                                       : "left out: its IncludeMethod is False");
          continue;
        }
        // The controller hears of the result as it stands.
        try {
          interpreter.RunSub("XojoUnitDone" + number);
        } catch (const RunError& error) {
          // An error in the controller's handler is counted against the test just finished. It
          // goes into caught, which fails the test below even if its own state is passed.
          caught.push_back(Where(sources, error.line) + ": in TestFinished: " + error.what());
        }
        // The TestResult's state, which the test may have set itself.
        const Interpreter::TestResultState taken = interpreter.TakeTestResult();
        const std::string& recorded = taken.state;
        result.seconds = taken.seconds;
        for (const AssertFailure& f : interpreter.failures()) {
          // Only a note from LogTestTimer's own line is masked. A failure, or a message the test
          // wrote itself, keeps its figures even if it contains " took ".
          const bool timer = options.maskTimes && f.note && f.line == TimerLogLine();
          result.messages.push_back(Where(sources, f.line) + ": " + (timer ? MaskedTimer(f.message) : f.message));
          // Notes are shown but do not fail the test.
          failed = failed || !f.note;
        }
        // As XojoUnit records it: the TestResult's state, failed by any
        // failure unless the test set it passed after that; a test that
        // neither passed nor failed (that only logged messages, say) is not
        // implemented.
        interpreter.clearFailures();
        // Put after the assertions' messages, so that the report reads in the order things
        // happened: first what the test checked, then what ended it.
        result.messages.insert(result.messages.end(), caught.begin(), caught.end());
        // With a failed assertion and the state "Passed" set afterwards, failed becomes false
        // here, but anything in caught makes it true again on the next line. A state other than
        // passed or failed, with no failure recorded, ends as not implemented; that includes a
        // test that sets its own result to skipped.
        failed = recorded == "Passed" ? false : failed || recorded == "Failed";
        failed = failed || !caught.empty();
        result.state = failed ? TestState::Failed : recorded == "Passed" ? TestState::Passed : TestState::NotImplemented;
        progress(group, result);
      }
      // Only a group that was begun is ended: this clears its running flag and raises
      // GroupFinished. It comes after the last test, so Stop and Start still work in every test
      // and TestFinished handler of the group.
      if (included) interpreter.RunSub("XojoUnitGroupDone" + std::to_string(g));
    }
    // Fixes the end time of the controller's Duration before it raises AllTestsFinished, so the
    // handler reads a time that no longer grows.
    interpreter.RunSub("XojoUnitAllDone");
  });
  // What ends the run early, and the ledger, fail it as a case of its own.
  std::vector<std::string> faults;
  // These places are lines of the program with the drivers, so they are looked up in its sources
  // and not in those of the declared classes.
  if (outcome.error) faults.push_back(Where(sources, outcome.error->line) + ": " + outcome.error->what());
  if (outcome.scriptError) faults.push_back(Where(sources, outcome.scriptError->pos.line) + ": " + outcome.scriptError->what());
  if (!outcome.internal.empty()) faults.push_back("plughost failed: " + outcome.internal);
  // Checked even when all tests passed: leftover references alone are enough to add the failing
  // case below.
  const xhost::LedgerReport ledger = run->Ledger();
  if (!ledger.clean()) {
    // The ledger's description may have several lines; each becomes a message of its own, and
    // empty ones are dropped.
    std::istringstream lines(ledger.describe());
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) faults.push_back("reference ledger: " + line);
  }
  if (!faults.empty()) {
    TestGroupResult& group = report.groups.emplace_back();
    group.name = group.file = label;
    // The first fault makes the result and the others are added after it, so each appears once.
    // The error mark is cleared here, unlike in the load and compile cases, so that this case
    // counts as failed.
    TestResult result = ErrorResult("<run>", "RunError", faults.front());
    result.messages.insert(result.messages.end(), faults.begin() + 1, faults.end());
    result.error = false;
    group.results.push_back(std::move(result));
    progress(group, group.results.back());
  }
}

}  // namespace plughost
