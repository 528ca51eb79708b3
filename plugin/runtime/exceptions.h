// Host exceptions: made pending in the host, followed by a normal return.
#pragma once

#include <exception>

// Raises an instance of the named host class with "Message" and "ErrorNumber"
// 0; falls back to "RuntimeException" when the class cannot be created.
void RaiseException(const char* className, const char* message);

// Turns a caught standard-library exception into a host exception.
void RaiseRuntimeException(const std::exception& exception);
