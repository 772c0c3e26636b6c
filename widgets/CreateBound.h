#pragma once

// The two-phase creation of a bound widget: the framework's initialiser
// first, then the binding. A state variable's handle is shared, so its value
// may already be valid and is then delivered while the widget binds; binding
// an initialised widget lets it show that value instead of having the
// initialiser overwrite it.
//
// Threads: main thread only.

#include "framework/CCObject.h"

// `widget` is new (reference count 1). When `init` fails it is released and
// null returned; otherwise it is autoreleased and then bound by `bind`. An
// exception from the binding leaves the call; the autoreleased widget is then
// freed with the pool.
template <class Widget, class Init, class Bind>
Widget* createBound(Widget* widget, Init&& init, Bind&& bind)
{
    if (!init(widget)) {
        widget->release();
        return nullptr;
    }
    widget->autorelease();
    bind(widget);
    return widget;
}
