/*
 * Gets at the exception being handled by throwing it again and sorting it by type.
 */
#include "profiles/RunTimeError.h"

#include <exception>
#include <string>

#include "common/Text.h"

std::wstring RunTimeErrorText() {
    try {
        // Outside a catch block this bare throw would end the program through std::terminate.
        throw;
    } catch (const std::exception& error) {
        return WideFromUtf8(error.what());
    } catch (...) {
        return L"unknown error";
    }
}

void ShowRunTimeError(StatusSink& status) { status.ShowMessage(L"Error occured: " + RunTimeErrorText()); }
