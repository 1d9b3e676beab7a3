#pragma once

// Named moments of a save where a test can stop the program as a crash would
// (it kills itself there), so both sides of each step are tried for certain
// instead of hoped for by timing. No hook is set outside tests.
enum class FaultPoint {
    BeforeRename,  // a replaced file (the book) is complete beside the old one
    AfterRename,   // it is in place; the old one's backup not yet made
};

using FaultHook = void (*)(FaultPoint);
void SetFaultHook(FaultHook hook);
void ReachFaultPoint(FaultPoint point);
