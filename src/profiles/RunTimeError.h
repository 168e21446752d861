#pragma once
// The message box every profile operation shows for a run-time error that
// interrupts it: "Error occured: " and the error's own text.
#include <string>

#include "profiles/StatusSink.h"

// Call only inside a catch block: shows the error being handled.
void ShowRunTimeError(StatusSink& status);

// Call only inside a catch block: the error being handled in its own words.
std::wstring RunTimeErrorText();
