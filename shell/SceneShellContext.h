#pragma once

// The shell's answers to what the controls and graphs ask of it
// (ShellContext): the panel loader's layout kind and the main scene's screen
// and topology. The main scene installs it while it exists; before and after,
// the screen and topology read as 0.
//
// Threads: main thread only.

#include "widgets/ShellContext.h"

class SceneShellContext : public ShellContext {
public:
    static const SceneShellContext& shared();

    int deviceKind() const override;
    int menuState() const override;
    int menuSubState() const override;
    int peqTypeHigh() const override;
    int peqTypeMid() const override;
    int peqTypeLow() const override;
    int outputConfig() const override;
};
