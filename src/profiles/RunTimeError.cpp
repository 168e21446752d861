#include "profiles/RunTimeError.h"

#include <exception>
#include <string>

#include "common/Text.h"

void ShowRunTimeError(StatusSink& status) {
    std::wstring text;
    try {
        throw;
    } catch (const std::exception& error) {
        text = WideFromUtf8(error.what());
    } catch (...) {
        text = L"unknown error";
    }
    status.ShowMessage(L"Error occured: " + text);
}
