/*
 * Keeps one pointer to the installed context and answers with constant defaults while it is null.
 */
#include "widgets/ShellContext.h"

namespace {

// Returns a reference so that setShellContext() can assign through it.
const ShellContext*& installedContext()
{
    static const ShellContext* context = nullptr;
    return context;
}

} // namespace

const ShellContext& shellContext()
{
    static const ShellContext defaults;
    const ShellContext* context = installedContext();
    return context ? *context : defaults;
}

void setShellContext(const ShellContext* context)
{
    installedContext() = context;
}
