// The switch between the interpreter's direct paths and its full path. The direct paths (the
// statement plans the compiler makes, quick values and quick command forms, prepared
// conditions, planned EVAL and EVAL's compiled programs, numbers kept beside variables' texts,
// the fixed and deferred argument variables of frames, short expressions read in place) give
// what the full path gives: expanding a statement's text, splitting it into words, running the
// command by its word, assigning the result by the target's text, and evaluating expressions
// by their grammar. With the direct paths off every script runs the full path, so that the two
// can be checked against each other: the script tests run both ways.
//
// QOR_PLANS=0 in the environment turns the direct paths off for the whole process; any other
// value, or none, leaves them on. The environment is read once, at the first call. Any thread.
#pragma once

namespace qor {

bool PlansOn();

} // namespace qor
