#pragma once

// The OpenGL entry points. The system's GL library exports every function of
// the versions the framework uses and dispatches it to the current context,
// so they are called directly: no loader walks the driver's whole function
// table at start-up.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
