// Reading the current data of an item's output port (a VALUE item's output, an SPU's root
// output) for an assignment or an expression.
#pragma once

namespace qor {

class CSPData;
class CSPOut;

// A copy of the port's current data into copy. An unsynchronised output is read under its
// section; a synchronised one once its consumers are done with the previous value.
void CopyOutputData(CSPOut& port, CSPData& copy);

} // namespace qor
