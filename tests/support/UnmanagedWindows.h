#pragma once
// Under Xvfb there is no window manager, and Wine waits up to two seconds for
// one whenever it hides or destroys a managed window: every closing of the
// name dialog, of a message box, of the stand-in dock's window would cost
// that. The tests tell Wine to leave the windows of the real program and of
// the stand-in dock unmanaged (its per-program setting in the test prefix's
// registry); neither program behaves any differently for it, and Wine draws
// their frames itself either way.
//
// ChildProcess calls this before it starts a program, so every test program
// that starts one links it; a static initializer alone would be dropped by
// the linker in a test program that references nothing else of this file.
// The setting goes again when the test program ends.

// Sets it once per test program; later calls do nothing.
void LeaveProgramWindowsUnmanaged();
