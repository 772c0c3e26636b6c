#pragma once

// The OpenGL entry points (GLEW first, as it must precede any gl.h).
#include <GL/glew.h>
