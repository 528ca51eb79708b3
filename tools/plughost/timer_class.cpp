#include "timer_class.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "library_classes.h"

namespace plughost {

// A Timer made in code runs at once, every second (RunModes.Multiple, a
// Period of 1000 ms), as in Xojo; setting RunMode or Period starts its
// countdown again. Due is on System.Microseconds' clock.
const char* const kTimerMembers = R"(
Enum RunModes
  Off
  Single
  Multiple
End Enum
Const ModeOff As Integer = 0
Const ModeSingle As Integer = 1
Const ModeMultiple As Integer = 2

Event Action()

Private Mode As Integer = 2
Private Milliseconds As Integer = 1000
Private Due As Double

Sub Constructor()
  Due = System.Microseconds + Milliseconds * 1000.0
  Library.WatchTimer(Self)
End Sub

Property RunMode As Integer
  Get
    Return Mode
  End Get
  Set
    Mode = value
    Reset
  End Set
End Property

Property Period As Integer
  Get
    Return Milliseconds
  End Get
  Set
    Milliseconds = value
    Reset
  End Set
End Property

Sub Reset()
  Due = System.Microseconds + Milliseconds * 1000.0
End Sub

' The event loop's call when the Timer is due: a Single one is Off before
' its Action runs, a Multiple one due a Period later.
Sub RunAction()
  If Mode = 1 Then Mode = 0
  Reset
  RaiseEvent Action
End Sub
)";

namespace {

using Call = BuiltinCall;

// A field of a Timer as it holds it.
const Value& Field(const ScriptRef& timer, std::string_view name) {
  return *LibraryField(Value(timer), "Timer", name);
}

bool Running(const ScriptRef& timer) { return std::get<int64_t>(Field(timer, "Mode")) != 0; }
double DueAt(const ScriptRef& timer) { return std::get<double>(Field(timer, "Due")); }

// Runs each Timer due now, in the order they were made; one that an
// Action before it stopped or let go of is left out. Gives when the next
// is due (or a negative time when none runs).
double RunDue(Call& c) {
  std::vector<ScriptWeak>& timers = c.timers();
  timers.erase(std::remove_if(timers.begin(), timers.end(), [](const ScriptWeak& t) { return !t.Lock().get(); }),
               timers.end());
  std::vector<ScriptObject*> due;
  const double now = SystemMicroseconds();
  for (const ScriptWeak& weak : timers) {
    const ScriptRef timer = weak.Lock();
    if (Running(timer) && DueAt(timer) <= now) due.push_back(timer.get());
  }
  for (ScriptObject* object : due) {
    // Each is looked up again: an Action may have let go of the next one.
    const auto at = std::find_if(timers.begin(), timers.end(), [&](const ScriptWeak& t) { return t.get() == object; });
    if (at == timers.end()) continue;
    const ScriptRef timer = at->Lock();
    if (timer.get() && Running(timer) && DueAt(timer) <= SystemMicroseconds()) c.CallMethod(timer, "RunAction");
  }
  double next = -1;
  for (const ScriptWeak& weak : c.timers()) {
    const ScriptRef timer = weak.Lock();
    if (timer.get() && Running(timer)) next = next < 0 ? DueAt(timer) : std::min(next, DueAt(timer));
  }
  return next;
}

}  // namespace

Value WatchTimer(Call& c) {
  c.timers().emplace_back(std::get<ScriptRef>(c.args[0]));
  return std::monostate{};
}

Value DoEvents(Call& c) {
  const int64_t milliseconds = c.size() > 0 ? c.integer(0) : -1;
  const double end = SystemMicroseconds() + static_cast<double>(std::max<int64_t>(milliseconds, 0)) * 1000.0;
  for (;;) {
    const double next = RunDue(c);
    const double now = SystemMicroseconds();
    if (now >= end) break;
    const double until = next < 0 ? end : std::min(end, next);
    if (until > now) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(until - now)));
  }
  return std::monostate{};
}

}  // namespace plughost
