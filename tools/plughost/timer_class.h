// Timer: Xojo's class, written in the script language (library_classes.cpp
// adds it to a program), and the event loop that runs the Timers that are
// due: App.DoEvents, since a console app runs its Timers only there.
#pragma once

#include "builtins.h"

namespace plughost {

extern const char* const kTimerMembers;

// Library.WatchTimer(timer): the event loop looks at the Timer from now on,
// for as long as it lives.
Value WatchTimer(BuiltinCall& call);
// App.DoEvents([milliseconds]): runs the Timers that are due, for that
// long (sleeping until the next is due), or once when none is given.
Value DoEvents(BuiltinCall& call);

}  // namespace plughost
