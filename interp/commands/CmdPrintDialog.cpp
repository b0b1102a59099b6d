// PRINTSETTINGS and PRINTDIALOG: the 13 settings of the process-wide print setup, changed by
// the words given and, for PRINTDIALOG, by the print dialog.
#include <array>
#include <mutex>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "interp/commands/CmdMachine.h"
#include "platform/WideFormat.h"
#include "runtime/display/PrintDialogService.h"

namespace qor {

namespace {

constexpr int kDialogCancelled = 1;
constexpr int kSettingCount = 13;

// The settings in the order of the command's words: integers, then reals, then the printer.
std::array<int*, 6> IntegerSettings(SPrintSetup& setup)
{
    return { &setup.options[0], &setup.options[1], &setup.options[2], &setup.orientation, &setup.sizeMode,
        &setup.options[3] };
}

std::array<float*, 6> RealSettings(SPrintSetup& setup)
{
    return { &setup.margins[0], &setup.margins[1], &setup.margins[2], &setup.margins[3], &setup.extensions[0],
        &setup.extensions[1] };
}

void ApplyWords(SPrintSetup& setup, const SCommandCall& call)
{
    const auto integers = IntegerSettings(setup);
    const auto reals = RealSettings(setup);
    const int count = call.argc() < kSettingCount ? call.argc() : kSettingCount;
    for (int i = 0; i < count; ++i) {
        const std::wstring& word = call.argv[i].text;
        if (i < 6) {
            int value = 0;
            if (EvaluateInteger(word, value))
                *integers[i] = value;
        } else if (i < 12) {
            double value = 0;
            if (EvaluateDouble(word, value))
                *reals[i - 6] = static_cast<float>(value);
        } else {
            setup.printerName = word;
        }
    }
}

std::wstring FormatSetup(SPrintSetup& setup)
{
    const auto integers = IntegerSettings(setup);
    const auto reals = RealSettings(setup);
    return FormatW(L"%d %d %d %d %d %d %g %g %g %g %g %g %s", *integers[0], *integers[1], *integers[2],
        *integers[3], *integers[4], *integers[5], static_cast<double>(*reals[0]),
        static_cast<double>(*reals[1]), static_cast<double>(*reals[2]), static_cast<double>(*reals[3]),
        static_cast<double>(*reals[4]), static_cast<double>(*reals[5]), setup.printerName.c_str());
}

} // namespace

int CmdPrintDialog(CShell&, SCommandCall& call)
{
    call.result.clear();
    // The words change the record under its lock; the dialog works on a copy (printouts may
    // read the record meanwhile), which OK stores back.
    SPrintSetup setup;
    {
        std::lock_guard lock(GetPrintSetupLock());
        ApplyWords(*GetPrintSetup(), call);
        setup = *GetPrintSetup();
    }
    int code = 0;
    if (call.variant == 1) {
        CPrintDialogService* dialog = CPrintDialogService::Instance();
        if (dialog && dialog->ShowPrintDialog(setup, SReferenceRect { 0, 0, 640, 480 }, nullptr)) {
            std::lock_guard lock(GetPrintSetupLock());
            *GetPrintSetup() = setup;
        } else {
            code = kDialogCancelled;
        }
    }
    call.result = FormatSetup(setup);
    return code;
}

} // namespace qor
