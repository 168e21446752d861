#pragma once
// Where a start's time goes. The start names each of its steps as the step
// ends; the benchmark's phases program sets a recorder that notes when, and
// the program itself sets none, so that a step costs it one test of a
// pointer.

using StepRecorder = void (*)(const char* step);
inline StepRecorder stepRecorder = nullptr;

inline void StepEnded(const char* step) noexcept {
    if (stepRecorder) stepRecorder(step);
}
