#pragma once

// What the controls and the graphs read of the application shell: the panel
// loader's layout kind and the main scene's screen and configuration
// topology. The shell sits above this layer, so it hands these values down
// through this interface instead of being included here; until it does, a
// tablet layout with no screen and no configuration is reported.
//
// Threads: main thread only.

class ShellContext {
public:
    virtual ~ShellContext() = default;

    // 1 the tablet layout, any other value the mobile layout.
    virtual int deviceKind() const { return 1; }
    // The screen shown (20 is the wizard) and its variant (4 on the
    // parametric EQ screen is the room EQ).
    virtual int menuState() const { return 0; }
    virtual int menuSubState() const { return 0; }
    // PEQ type of the high, mid and low outputs: 0 none, else 1, 2 or 3.
    virtual int peqTypeHigh() const { return 0; }
    virtual int peqTypeMid() const { return 0; }
    virtual int peqTypeLow() const { return 0; }
    // Output topology: 1 one band, 2 one band with mono sub, 3 two bands,
    // 4 two bands with mono sub, 5 three bands; 0 before any configuration.
    virtual int outputConfig() const { return 0; }
};

// The context in force; the defaults above until the shell installs its own.
const ShellContext& shellContext();
// Installs the shell's context (not owned; null restores the defaults).
void setShellContext(const ShellContext* context);
