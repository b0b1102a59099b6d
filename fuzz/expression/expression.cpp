// The expression evaluator: parses and evaluates the input with the standard built-ins and no
// shell names.
#include "eval/core/ExEval.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qor::CExEval eval(nullptr);
    if (eval.SetExpression(qor::fuzz::InputText(data, size)))
        eval.Evaluate();
    return 0;
}
