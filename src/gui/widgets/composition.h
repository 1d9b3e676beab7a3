#pragma once

// What the input method is still composing (a conversion not yet confirmed)
// stands in the field but is not part of its text. A command that reads the
// fields would act without it and the composition would be lost, so every
// command that adds, changes, stores or runs something calls this first: the
// pending composition is confirmed into its field, as a mouse click on the
// button does by moving the focus.
void CommitPendingComposition();

// Starts following compositions (once per program); the field builders call it.
void WatchCompositions();
