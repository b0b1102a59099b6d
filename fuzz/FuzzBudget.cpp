// Every fuzz target runs under a memory budget well below libFuzzer's own limit (fuzz/run.sh,
// -rss_limit_mb=2048): a size in the input that the harness cannot afford is then refused by
// the program's own check, as one the machine cannot give would be, instead of ending the run
// as an out-of-memory finding. The budget leaves room for the copies an accepted request makes.
#include "platform/Memory.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    qor::SetMemoryBudget(std::uint64_t(512) << 20);
    return 0;
}
