#pragma once
// Util's members that go through the resource facade: the widget gray effect and the data-asset shortcut.
// They are declared with the rest of Util (foundation/paths/util.h) and defined here, with the facade they
// use. Main thread only.

#include "foundation/paths/util.h"
