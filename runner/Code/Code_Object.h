// What the value core uses of the object-and-method runtime (runner/Javascript):
// function objects, property lookup along the prototype chain, calls, and the
// getter and setter of accessor properties.
#pragma once

#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Object.h"
